// The whole lab in one page, opened from file:// in headless Chromium: the screens pixel for
// pixel as the headless host draws them, the hand-over with a waiting key, fullscreen, the PNG
// download, the end page; a second tab; a browser without WebAssembly.
//   POPLAB_PAGE=build/web/poplab.html POPLAB_EXPECTED=build/test/tests/page_expected node --test tests/web/page_test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, test } from 'node:test';

import {
  differingPixels, expectedScreens, framebuffer, launch, pageUrl, readPngChunks, waitForScreen,
} from './PageDriver.mjs';

const FLEAPOP_TITLE = 'Изучение роста популяции дафний (модельный эксперимент)';
const GERMPOP_TITLE = 'Изучение роста популяции бактерий (модельный эксперимент)';
const LAUNCHER_TITLE = 'Лабораторные работы по исследованию роста численности популяций';

let browser, expected;

before(async () => {
  expected = expectedScreens();
  browser = await launch();
});
after(async () => { await browser.close(); });

async function openLab(context) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('requestfailed', (r) => errors.push('request ' + r.url()));
  page.on('request', (r) => { if (!r.url().startsWith('file:') && !r.url().startsWith('data:')) errors.push('fetched ' + r.url()); });
  await page.goto(pageUrl());
  return { page, errors };
}

async function download(page, action) {
  const [file] = await Promise.all([page.waitForEvent('download'), action()]);
  return { name: file.suggestedFilename(), bytes: fs.readFileSync(await file.path()) };
}

test('the lab from the launcher through fleapop and germpop to the end page', async () => {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1024, height: 800 } });
  const { page, errors } = await openLab(context);
  await waitForScreen(page, expected.launcher, 5, 'the launcher');
  assert.equal(await page.title(), LAUNCHER_TITLE);
  // The picture: 4:3 on black, the framebuffer repeated a whole number of times, then smoothed.
  const shown = await page.evaluate(() => {
    const p = document.getElementById('picture');
    return { w: p.clientWidth, h: p.clientHeight, bw: p.width, bh: p.height };
  });
  assert.ok(Math.abs(shown.w / shown.h - 4 / 3) < 0.01, JSON.stringify(shown));
  assert.equal(shown.bw % 640, 0);
  assert.equal(shown.bh % 1400, 0);  // a whole multiple of both modes' heights
  assert.ok(shown.bw >= shown.w && shown.bh >= shown.h);
  const history = await page.evaluate(() => history.length);

  // "2": fleapop's title; after its calibration second the space bar brings the memo, typed at
  // the desktop's pace.
  await page.keyboard.press('2');
  await waitForScreen(page, expected['fleapop-title'], 5, "fleapop's title");
  assert.equal(await page.title(), FLEAPOP_TITLE);
  await page.waitForTimeout(1500);
  await page.keyboard.press(' ');
  const typing = await waitForScreen(page, expected['fleapop-memo'], 90, 'the memo');
  assert.ok(typing > 20 && typing < 80, `the memo took ${typing} s`);

  // A key and the space bar: one run of 20 samples, one a second, the same chart as the
  // headless host draws from the same clock.
  await page.keyboard.press('a');
  await page.keyboard.press(' ');
  const run = await waitForScreen(page, expected['fleapop-chart'], 40, 'the first chart');
  assert.ok(run > 18 && run < 30, `the run took ${run} s`);

  // Another run; keys typed during it wait: "q" is dropped after the run, "x" leaves for the
  // launcher, and "1", still waiting, goes along to it and starts germpop.
  await page.keyboard.press('a');
  await page.keyboard.press(' ');
  await page.waitForTimeout(1500);
  for (const key of ['q', 'x', '1']) await page.keyboard.press(key);
  await waitForScreen(page, expected['germpop-title'], 40, "germpop's title by way of the launcher");
  assert.equal(await page.title(), GERMPOP_TITLE);
  assert.equal(await page.evaluate(() => history.length), history, 'no history entry to go back to');

  // Alt+Enter and F11: fullscreen and back; the picture stays the same.
  for (const toggle of ['Alt+Enter', 'F11']) {
    await page.keyboard.press(toggle);
    await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 3000 });
    await page.keyboard.press(toggle);
    await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 3000 });
  }
  assert.equal(differingPixels(await framebuffer(page), expected['germpop-title']), 0);

  // The screenshot, from the control and from Ctrl+F5: the desktop's PNG, named as there.
  const desktop = readPngChunks(expected.desktopPng);
  for (const [how, action] of [['the control', () => page.click('#save')],
                               ['Ctrl+F5', () => page.keyboard.press('Control+F5')]]) {
    const file = await download(page, action);
    assert.match(file.name, /^poplab-germpop-\d{8}-\d{6}-\d+\.png$/, how);
    const png = readPngChunks(file.bytes);
    assert.deepEqual(png.types, ['IHDR', 'PLTE', 'pHYs', 'IDAT', 'IEND'], how);
    for (const type of ['IHDR', 'PLTE', 'pHYs']) {
      assert.ok(png.chunks.find((c) => c.type === type).data.equals(desktop.chunks.find((c) => c.type === type).data),
                `${how}: ${type} as on the desktop`);
    }
    assert.ok(png.image.equals(desktop.image), `${how}: the desktop's pixels`);
  }
  assert.match(await page.textContent('#status'), /^снимок сохранён: poplab-germpop-/);
  // The keys for the host went to no program: germpop still waits on its title.
  assert.equal(differingPixels(await framebuffer(page), expected['germpop-title']), 0);

  // The page loaded anew, "0": the end, and a fresh start from there.
  await page.reload();
  await waitForScreen(page, expected.launcher, 5, 'the launcher again');
  await page.keyboard.press('0');
  await page.waitForSelector('#end', { state: 'visible', timeout: 3000 });
  assert.equal(await page.title(), 'Работа окончена');
  assert.match(await page.textContent('#end'), /Работа окончена/);
  await page.keyboard.press('Enter');  // the focused "start again"
  await waitForScreen(page, expected.launcher, 5, 'the launcher after starting again');
  assert.deepEqual(errors, []);
  await context.close();
});

test('a second tab runs on its own, and a click on the page keeps the keys there', async () => {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  const first = (await openLab(context)).page;
  const second = (await openLab(context)).page;
  await waitForScreen(first, expected.launcher, 5, 'the launcher in the first tab');
  await waitForScreen(second, expected.launcher, 5, 'the launcher in the second tab');
  await first.bringToFront();
  await first.click('#picture');
  // The space bar typed at once after "2", while fleapop is still starting: it is not lost, and
  // fleapop takes it once its calibration second is over.
  await first.keyboard.press('2');
  await first.keyboard.press(' ');
  await first.waitForFunction(() => document.getElementById('framebuffer').height === 350, null, { timeout: 5000 });
  assert.equal(await first.title(), 'Изучение роста популяции дафний (модельный эксперимент)');
  assert.equal(differingPixels(await framebuffer(second), expected.launcher), 0);
  await second.bringToFront();
  await second.click('#save');  // the control takes no focus away from the page
  await second.keyboard.press('1');
  await waitForScreen(second, expected['germpop-title'], 5, 'germpop in the second tab');
  await context.close();
});

// The browser compresses each screenshot in its own time: a second Ctrl+F5 after the title gave
// way to the memo, while the first is still being compressed, leaves each file its own picture.
test('two screenshots in flight across a mode change each keep their own picture', async () => {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 800, height: 600 } });
  // Compression that takes a second, as on a slow machine.
  await context.addInitScript(() => {
    const Real = window.CompressionStream;
    if (!Real) return;
    window.CompressionStream = function (format) {
      const real = new Real(format);
      const slow = new TransformStream({
        transform: (chunk, controller) => new Promise((done) => setTimeout(() => { controller.enqueue(chunk); done(); }, 1000)),
      });
      return { writable: real.writable, readable: real.readable.pipeThrough(slow) };
    };
  });
  const { page, errors } = await openLab(context);
  await waitForScreen(page, expected.launcher, 5, 'the launcher');
  await page.keyboard.press('2');
  await waitForScreen(page, expected['fleapop-title'], 5, "fleapop's title");
  const files = [];
  page.on('download', async (d) => files.push({ name: d.suggestedFilename(), bytes: fs.readFileSync(await d.path()) }));
  await page.keyboard.press('Control+F5');
  await page.keyboard.press(' ');
  await page.waitForFunction(() => document.getElementById('framebuffer').height === 350, null, { timeout: 5000 });
  await page.keyboard.press('Control+F5');
  const end = Date.now() + 10000;
  while (files.length < 2 && Date.now() < end) await page.waitForTimeout(100);
  assert.equal(files.length, 2);
  files.sort((a, b) => a.name.localeCompare(b.name));
  const heights = files.map((f) => readPngChunks(f.bytes).chunks.find((c) => c.type === 'IHDR').data.readUInt32BE(4));
  assert.deepEqual(heights, [200, 350]);
  // The first is fleapop's title, pixel for pixel.
  const title = readPngChunks(files[0].bytes);
  const palette = title.chunks.find((c) => c.type === 'PLTE').data;
  const rgb = new Uint8Array(640 * 200 * 3);
  for (let y = 0; y < 200; ++y)
    for (let x = 0; x < 640; ++x)
      palette.copy(rgb, (y * 640 + x) * 3, title.image[y * 641 + 1 + x] * 3, title.image[y * 641 + 1 + x] * 3 + 3);
  assert.equal(differingPixels({ width: 640, height: 200, rgb }, expected['fleapop-title']), 0);
  assert.equal(readPngChunks(files[1].bytes).image.length, 350 * 641);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a browser without WebAssembly gets a plain message', async () => {
  const page = await browser.newPage();
  // As in a browser that has none (or has it switched off by policy).
  await page.addInitScript(() => { delete window.WebAssembly; });
  await page.goto(pageUrl());
  await page.waitForSelector('#unsupported', { state: 'visible', timeout: 3000 });
  assert.match(await page.textContent('#unsupported'), /WebAssembly/);
  assert.equal(await page.isVisible('#picture'), false);
  await page.close();
});
