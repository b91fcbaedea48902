// The whole lab in one browser engine, from file://, as a person goes through it: every screen
// pixel for pixel as the headless host draws it, the visible canvas the sharp bilinear scaler's
// picture shown one to one, the hand-over with waiting keys, the screenshot file from the control
// (and from Ctrl+F5, with fullscreen by F11 and Alt+Enter, where the browser passes those keys on),
// the end page and a fresh start.
//   POPLAB_ENGINE=chromium|firefox|webkit POPLAB_PAGE=... POPLAB_EXPECTED=... node --test tests/web/engine_test.mjs
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { openEngine } from './Engines.mjs';
import {
  crop, decodePng, differingPixels, expectedScreens, framebuffer, pageUrl, readPngChunks, visiblePicture,
  waitForScreen,
} from './PageDriver.mjs';

const ENGINE = process.env.POPLAB_ENGINE || 'chromium';
// MiniBrowser keeps Ctrl+F5 (reload) and F11 for itself; the others pass them to the page.
const HOST_KEYS = ENGINE !== 'webkit';
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let browser, expected;

before(async () => {
  expected = expectedScreens();
  browser = await openEngine(ENGINE);
});
after(async () => { if (browser) await browser.close(); });

// Every PNG the page makes is kept for the test, and no download is started: a browser's own
// download handling (MiniBrowser's bar, Firefox's panel) is not the page's.
function keepScreenshots() {
  window.poplabTestPngs = [];
  const make = URL.createObjectURL;
  URL.createObjectURL = (blob) => {
    if (blob && blob.type === 'image/png') window.poplabTestPngs.push(blob);
    return make.call(URL, blob);
  };
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () { if (!this.download) click.call(this); };
}

async function nextScreenshot(tab) {
  for (let i = 0; i < 100; ++i) {
    const b64 = await tab.evaluate(async () => {
      const blob = window.poplabTestPngs.shift();
      if (!blob) return null;
      const bytes = new Uint8Array(await blob.arrayBuffer());
      let s = '';
      for (let j = 0; j < bytes.length; ++j) s += String.fromCharCode(bytes[j]);
      return btoa(s);
    });
    if (b64) return Buffer.from(b64, 'base64');
    await pause(50);
  }
  throw new Error('no screenshot file made');
}

// The visible canvas: as many pixels as it is shown on, and what it holds the scaler's picture of
// `screen`, pixel for pixel; the browser's screenshot of it the same (shown one to one, not
// scaled by the browser).
async function expectScalersPicture(tab, screen) {
  const shown = await tab.evaluate(() => {
    const p = document.getElementById('picture'), r = p.getBoundingClientRect();
    const root = document.scrollingElement || document.documentElement;
    return { width: p.width, height: p.height, left: r.left, top: r.top, cssWidth: r.width, cssHeight: r.height,
             ratio: devicePixelRatio || 1, viewWidth: innerWidth, scrolls: root.scrollHeight > root.clientHeight };
  });
  const what = `${ENGINE}: ${JSON.stringify(shown)}`;
  assert.ok(shown.width > 640 && Math.abs(shown.width / shown.height - 4 / 3) < 0.01, what);
  assert.ok(Math.abs(shown.cssWidth * shown.ratio - shown.width) < 0.01, what);
  assert.ok(Math.abs(shown.cssHeight * shown.ratio - shown.height) < 0.01, what);
  const size = `${shown.width}x${shown.height}`;
  const scaled = expectedScreens(undefined, [size])[`${screen}@${size}`];
  assert.equal(differingPixels(await visiblePicture(tab), scaled), 0, `${what}: the canvas holds the scaler's picture`);
  const shot = decodePng(await tab.screenshot());
  const x = Math.round(shown.left * shown.ratio), y = Math.round(shown.top * shown.ratio);
  // The page scrolls down to the journal: an overlay scroll indicator (WebKitGTK draws one, 5 px
  // wide) is the browser's own drawing over the right edge, so that strip is left out.
  const width = shown.scrolls ? Math.min(shown.width, Math.floor((shown.viewWidth - 12) * shown.ratio) - x) : shown.width;
  const seen = crop(shot, x, y, width, shown.height);
  assert.equal(differingPixels(seen, crop(scaled, 0, 0, width, shown.height)), 0,
               `${what}: the browser shows the canvas one to one`);
}

test(`the whole lab in ${ENGINE}`, async (t) => {
  const tab = await browser.open({ width: 1024, height: 800 });
  // Closed also when the test fails: WebKit's driver keeps one session at a time.
  t.after(() => tab.close().catch(() => {}));
  const errors = [];
  await tab.goto(pageUrl());
  await tab.evaluate(() => {
    window.poplabTestErrors = [];
    window.addEventListener('error', (e) => window.poplabTestErrors.push(String(e.message)));
  });
  await tab.evaluate(keepScreenshots);
  await waitForScreen(tab, expected.launcher, 10, `${ENGINE}: the launcher`);
  assert.equal(await tab.title(), 'Лабораторные работы по исследованию роста численности популяций');
  await expectScalersPicture(tab, 'launcher');

  // "2": fleapop's title; after its calibration second the space bar brings the memo, typed at
  // the desktop's pace.
  await tab.press('2');
  await waitForScreen(tab, expected['fleapop-title'], 10, `${ENGINE}: fleapop's title`);
  assert.equal(await tab.title(), 'Изучение роста популяции дафний (модельный эксперимент)');
  await pause(1500);
  await tab.press(' ');
  const typing = await waitForScreen(tab, expected['fleapop-memo'], 90, `${ENGINE}: the memo`);
  assert.ok(typing > 20 && typing < 80, `${ENGINE}: the memo took ${typing} s`);

  // A key and the space bar: one run of 20 samples, one a second, the chart the headless host
  // draws from the same clock.
  await tab.press('a');
  await tab.press(' ');
  const run = await waitForScreen(tab, expected['fleapop-chart'], 40, `${ENGINE}: the first chart`);
  assert.ok(run > 18 && run < 30, `${ENGINE}: the run took ${run} s`);

  // Another run; keys typed during it wait: "q" is dropped after the run, "x" leaves for the
  // launcher, and "1", still waiting, goes along to it and starts germpop.
  await tab.press('a');
  await tab.press(' ');
  await pause(1500);
  for (const key of ['q', 'x', '1']) await tab.press(key);
  await waitForScreen(tab, expected['germpop-title'], 40, `${ENGINE}: germpop's title by way of the launcher`);
  assert.equal(await tab.title(), 'Изучение роста популяции бактерий (модельный эксперимент)');
  // Across the mode change the picture is still the scaler's.
  await expectScalersPicture(tab, 'germpop-title');

  if (HOST_KEYS) {
    // Alt+Enter and F11: fullscreen and back; the picture stays the same.
    for (const toggle of ['Alt+Enter', 'F11']) {
      for (const full of [true, false]) {
        await tab.press(toggle);
        for (let i = 0; i < 60 && (await tab.evaluate(() => document.fullscreenElement !== null)) !== full; ++i)
          await pause(50);
        assert.equal(await tab.evaluate(() => document.fullscreenElement !== null), full, `${ENGINE}: ${toggle}`);
      }
    }
    assert.equal(differingPixels(await framebuffer(tab), expected['germpop-title']), 0);
  }

  // The screenshot, from the control (and Ctrl+F5): the desktop's PNG, named as there.
  const desktop = readPngChunks(expected.desktopPng);
  const ways = [['the control', () => tab.click('#save')]];
  if (HOST_KEYS) ways.push(['Ctrl+F5', () => tab.press('Control+F5')]);
  for (const [how, action] of ways) {
    await action();
    const png = readPngChunks(await nextScreenshot(tab));
    assert.deepEqual(png.types, ['IHDR', 'PLTE', 'pHYs', 'IDAT', 'IEND'], how);
    for (const type of ['IHDR', 'PLTE', 'pHYs']) {
      assert.ok(png.chunks.find((c) => c.type === type).data.equals(desktop.chunks.find((c) => c.type === type).data),
                `${ENGINE}, ${how}: ${type} as on the desktop`);
    }
    assert.ok(png.image.equals(desktop.image), `${ENGINE}, ${how}: the desktop's pixels`);
    assert.match(await tab.evaluate(() => document.getElementById('status').textContent),
                 /^снимок передан браузеру: poplab-germpop-\d{8}-\d{6}-\d+\.png$/);
  }
  // The keys for the host went to no program: germpop still waits on its title.
  assert.equal(differingPixels(await framebuffer(tab), expected['germpop-title']), 0);
  errors.push(...await tab.evaluate(() => window.poplabTestErrors));

  // The page loaded anew, "0": the end, and a fresh start from there.
  await tab.reload();
  await waitForScreen(tab, expected.launcher, 10, `${ENGINE}: the launcher again`);
  await tab.press('0');
  for (let i = 0; i < 60 && !(await tab.evaluate(() => window.poplab.ended)); ++i) await pause(50);
  assert.equal(await tab.title(), 'Работа окончена');
  assert.equal(await tab.evaluate(() => getComputedStyle(document.getElementById('end')).display), 'flex');
  await tab.press('Enter');  // the focused "start again"
  await waitForScreen(tab, expected.launcher, 10, `${ENGINE}: the launcher after starting again`);
  assert.deepEqual(errors, []);
  console.log(`# ${ENGINE} ${browser.version}: memo ${typing.toFixed(2)} s, run ${run.toFixed(2)} s`);
});

// The journal's controls as a teacher uses them, in this engine: a run deleted from its row and
// put back, the chart's PNG drawn by this engine's own SVG renderer, the board shown and closed,
// one experiment cleared after its question.
test(`the journal's controls in ${ENGINE}`, async (t) => {
  const tab = await browser.open({ width: 1024, height: 800 });
  // Closed also when the test fails: WebKit's driver keeps one session at a time.
  t.after(() => tab.close().catch(() => {}));
  await tab.goto(pageUrl());
  await tab.evaluate(keepScreenshots);
  await waitForScreen(tab, expected.launcher, 10, `${ENGINE}: the launcher`);
  const row = (minute, step) => `2026-12-23;10:0${minute}:00;без имени;;` + Array.from({ length: 20 }, (_, i) => step * (i + 1)).join(';');
  const settled = async (what, predicate) => {
    for (let i = 0; i < 100; ++i) {
      if (await tab.evaluate(predicate)) return;
      await pause(50);
    }
    throw new Error(`${ENGINE}: ${what}`);
  };
  // The journal is set up once the first picture is shown.
  await settled('the journal', () => !!(window.poplab && window.poplab.journal));
  // The runs of the whole lab above may be in this browser's storage: a journal of these only.
  await tab.evaluate((rows) => {
    window.poplab.journal.clear();
    rows.forEach((r, i) => window.poplab.journal.keep(i < 3 ? 'daphnia' : 'microbes', r));
  }, [row(1, 3), row(2, 4), row(3, 5), row(4, 6)]);
  await settled('the charts', () => document.querySelectorAll('#journal .chart svg').length === 2);
  const rows = () => tab.evaluate(() => window.poplab.journal.rows.daphnia.slice());
  assert.equal(await tab.evaluate(() => document.getElementById('status').textContent), 'опыт записан в журнал: Бактерии, опыт 1');

  await tab.click('#journal .part[data-kind="daphnia"] .table button[data-run="1"]');
  assert.deepEqual(await rows(), [row(1, 3), row(3, 5)]);
  await settled('the way back', () => !!document.querySelector('#journal .undo button'));
  await tab.click('#journal .undo button');
  assert.deepEqual(await rows(), [row(1, 3), row(2, 4), row(3, 5)]);

  await settled('the part redrawn', () => !!document.querySelector('#journal .part[data-kind="daphnia"] .chart svg'));
  await tab.click('#journal .part[data-kind="daphnia"] button[data-action="png"]');
  const png = decodePng(await nextScreenshot(tab));
  assert.deepEqual([png.width, png.height], [2200, 1508], ENGINE);
  let red = 0;
  for (let i = 0; i < png.rgb.length; i += 3) if (png.rgb[i] > 150 && png.rgb[i + 1] < 60 && png.rgb[i + 2] < 80) ++red;
  assert.ok(red > 2000, `${ENGINE}: the mean drawn in the PNG (${red} red pixels)`);

  await tab.click('#journal .part[data-kind="daphnia"] button[data-action="board"]');
  await settled('the board', () => !!document.querySelector('#board svg') && window.poplab.board);
  await tab.click('#board button');
  await settled('the board closed', () => !document.getElementById('board') && !window.poplab.board);

  await tab.click('#journal .part[data-kind="microbes"] button[data-action="clear"]');
  assert.equal(await tab.evaluate(() => document.querySelector('#journal .part[data-kind="microbes"] .confirm > span').textContent),
               'Удалить все опыты «Бактерии» (1)?');
  await tab.click('#journal .part[data-kind="microbes"] button[data-action="yes"]');
  assert.deepEqual(await tab.evaluate(() => window.poplab.journal.rows.microbes.slice()), []);
  assert.equal(differingPixels(await framebuffer(tab), expected.launcher), 0, `${ENGINE}: the program untouched`);
});
