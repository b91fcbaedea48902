// What the page does in Chromium beyond the whole lab (engine_test.mjs runs that in every
// engine): real PNG downloads, a tablet driven by touch alone through a whole experiment, the
// keys beside the picture, a very large screen, a second tab, the support check, a site that
// forbids WebAssembly, a browser without CompressionStream or DecompressionStream, bad #clock=
// values, and a page that runs nothing while it waits for a key.
//   POPLAB_PAGE=build/web/poplab.html POPLAB_EXPECTED=build/test/tests/page_expected node --test tests/web/page_test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';

import {
  CLOCK, differingPixels, expectedScreens, framebuffer, launch, pagePath, pageUrl, readPngChunks, visiblePicture,
  waitForScreen,
} from './PageDriver.mjs';

const GERMPOP_TITLE = 'Изучение роста популяции бактерий (модельный эксперимент)';

let browser, expected;

before(async () => {
  expected = expectedScreens();
  browser = await launch();
});
after(async () => { await browser.close(); });

async function openLab(context, url = pageUrl()) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('requestfailed', (r) => errors.push('request ' + r.url()));
  page.on('request', (r) => { if (!r.url().startsWith('file:') && !r.url().startsWith('data:')) errors.push('fetched ' + r.url()); });
  await page.goto(url);
  return { page, errors };
}

async function download(page, action) {
  const [file] = await Promise.all([page.waitForEvent('download'), action()]);
  return { name: file.suggestedFilename(), bytes: fs.readFileSync(await file.path()) };
}

function expectDesktopPng(bytes, how) {
  const desktop = readPngChunks(expected.desktopPng);
  const png = readPngChunks(bytes);
  assert.deepEqual(png.types, ['IHDR', 'PLTE', 'pHYs', 'IDAT', 'IEND'], how);
  for (const type of ['IHDR', 'PLTE', 'pHYs']) {
    assert.ok(png.chunks.find((c) => c.type === type).data.equals(desktop.chunks.find((c) => c.type === type).data),
              `${how}: ${type} as on the desktop`);
  }
  assert.ok(png.image.equals(desktop.image), `${how}: the desktop's pixels`);
}

test('screenshots download as the desktop\'s PNG files, and the page adds no history', async () => {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1024, height: 800 } });
  const { page, errors } = await openLab(context);
  await waitForScreen(page, expected.launcher, 5, 'the launcher');
  const history = await page.evaluate(() => history.length);
  await page.keyboard.press('1');
  await waitForScreen(page, expected['germpop-title'], 5, "germpop's title");
  assert.equal(await page.title(), GERMPOP_TITLE);
  assert.equal(await page.evaluate(() => history.length), history, 'no history entry to go back to');
  for (const [how, action] of [['the control', () => page.click('#save')],
                               ['Ctrl+F5', () => page.keyboard.press('Control+F5')]]) {
    const file = await download(page, action);
    assert.match(file.name, /^poplab-germpop-\d{8}-\d{6}-\d+\.png$/, how);
    expectDesktopPng(file.bytes, how);
    // The page knows it offered the file, not that it was saved.
    assert.equal(await page.textContent('#status'), `снимок передан браузеру: ${file.name}`);
  }
  assert.equal(differingPixels(await framebuffer(page), expected['germpop-title']), 0);
  assert.deepEqual(errors, []);
  await context.close();
});

test('without CompressionStream the screenshot is the same picture, stored uncompressed', async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  await context.addInitScript(() => { delete window.CompressionStream; });
  const { page, errors } = await openLab(context);
  await waitForScreen(page, expected.launcher, 5, 'the launcher');
  await page.keyboard.press('1');
  await waitForScreen(page, expected['germpop-title'], 5, "germpop's title");
  const file = await download(page, () => page.click('#save'));
  expectDesktopPng(file.bytes, 'stored');
  assert.deepEqual(errors, []);
  await context.close();
});

test('without DecompressionStream the page unpacks its program itself: the same lab', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
  await context.addInitScript(() => { delete window.DecompressionStream; });
  const { page, errors } = await openLab(context);
  await waitForScreen(page, expected.launcher, 5, 'the launcher');
  // The hand-over starts the next program from the same unpacked program.
  await page.keyboard.press('1');
  await waitForScreen(page, expected['germpop-title'], 5, "germpop's title");
  assert.deepEqual(errors, []);
  await context.close();
});

// The on-screen keys' boxes and the picture's, in CSS pixels.
const boxes = (page) => page.evaluate(() => {
  const box = (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; };
  return {
    picture: box(document.getElementById('picture')),
    keys: [...document.querySelectorAll('#keys button')].filter((b) => b.offsetParent)
      .map((b) => ({ text: b.textContent, ...box(b) })),
    bar: [...document.querySelectorAll('#bar button')].map((b) => ({ text: b.textContent, ...box(b) })),
    viewport: { w: innerWidth, h: innerHeight },
  };
});

function expectKeysClearOfPicture(b, texts, where) {
  assert.deepEqual(b.keys.map((k) => k.text), texts, where);
  const p = b.picture;
  for (const k of [...b.keys, ...b.bar]) {
    assert.ok(k.h >= 44 && k.x >= 0 && k.y >= 0 && k.x + k.w <= b.viewport.w + 0.5 && k.y + k.h <= b.viewport.h + 0.5,
              `${where}: ${JSON.stringify(k)} reachable in ${JSON.stringify(b.viewport)}`);
    const apart = k.x >= p.x + p.w || k.x + k.w <= p.x || k.y >= p.y + p.h || k.y + k.h <= p.y;
    assert.ok(apart, `${where}: ${JSON.stringify(k)} covers the picture ${JSON.stringify(p)}`);
  }
  for (const k of b.keys) assert.ok(k.h >= 48, `${where}: ${k.text} is ${k.h} px high`);
}

test('a tablet in portrait, by touch alone: a whole experiment and back to the launcher', async () => {
  const context = await browser.newContext({
    viewport: { width: 768, height: 1024 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true,
  });
  const { page, errors } = await openLab(context);
  await waitForScreen(page, expected.launcher, 5, 'the launcher');
  // A tap on the picture is no key; it shows the keys if they were not shown yet.
  await page.tap('#picture');
  await page.waitForTimeout(300);
  assert.equal(differingPixels(await framebuffer(page), expected.launcher), 0);
  let b = await boxes(page);
  expectKeysClearOfPicture(b, ['1 — бактерии', '2 — дафнии', '0 — конец работы'], 'the launcher');
  // Portrait: the picture at the top, full width, the keys under it.
  assert.equal(b.picture.y, 0);
  assert.equal(b.picture.w, 768);
  assert.ok(b.keys.every((k) => k.y >= b.picture.h), JSON.stringify(b));
  // Drawn for the screen's pixels (twice the CSS pixels here) by the scaler.
  const size = await page.evaluate(() => [document.getElementById('picture').width, document.getElementById('picture').height]);
  assert.deepEqual(size, [1536, 1152]);
  const scaled = expectedScreens(CLOCK, ['1536x1152'])['launcher@1536x1152'];
  assert.equal(differingPixels(await visiblePicture(page), scaled), 0);

  await page.tap('text=2 — дафнии');
  await waitForScreen(page, expected['fleapop-title'], 5, "fleapop's title");
  b = await boxes(page);
  expectKeysClearOfPicture(b, ['Пробел', 'Другая клавиша'], "fleapop's title");
  await page.waitForTimeout(1500);
  await page.tap('text=Пробел');
  await waitForScreen(page, expected['fleapop-memo'], 90, 'the memo');
  await page.tap('text=Другая клавиша');
  await page.tap('text=Пробел');
  await waitForScreen(page, expected['fleapop-chart'], 40, 'the chart');
  // fleapop drops one key after a run, then any key but the space bar leads back.
  await page.tap('text=Другая клавиша');
  await page.tap('text=Другая клавиша');
  await waitForScreen(page, expected.launcher, 5, 'the launcher again');
  b = await boxes(page);
  expectKeysClearOfPicture(b, ['1 — бактерии', '2 — дафнии', '0 — конец работы'], 'the launcher again');
  // The bar's controls: the keys' switch is remembered across a reload.
  await page.tap('#keys-toggle');
  assert.equal((await boxes(page)).keys.length, 0);
  await page.reload();
  await waitForScreen(page, expected.launcher, 5, 'the launcher after a reload');
  await page.tap('#picture');
  assert.equal((await boxes(page)).keys.length, 0, 'hidden, as chosen');
  await page.tap('#keys-toggle');
  assert.equal((await boxes(page)).keys.length, 3);
  assert.deepEqual(errors, []);
  await context.close();
});

test('keys beside the picture where there is room (a phone in landscape); the keys control on a desktop', async () => {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, hasTouch: true });
  const { page } = await openLab(context);
  await waitForScreen(page, expected.launcher, 5, 'the launcher');
  await page.tap('#picture');
  const b = await boxes(page);
  expectKeysClearOfPicture(b, ['1 — бактерии', '2 — дафнии', '0 — конец работы'], 'landscape');
  assert.ok(b.keys.every((k) => k.x >= b.picture.x + b.picture.w), JSON.stringify(b));
  await page.tap('text=1 — бактерии');
  await waitForScreen(page, expected['germpop-title'], 5, "germpop's title");
  await context.close();

  // Without touch the keys stay away until asked for.
  const desk = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const { page: p } = await openLab(desk);
  await waitForScreen(p, expected.launcher, 5, 'the launcher');
  assert.equal((await boxes(p)).keys.length, 0);
  await p.click('#keys-toggle');
  const shown = await boxes(p);
  assert.equal(shown.keys.length, 3);
  // Remembered: after a reload they come back with the first picture, the picture beside them.
  await p.reload();
  await waitForScreen(p, expected.launcher, 5, 'the launcher after a reload');
  await p.waitForFunction(() => document.querySelectorAll('#keys button').length === 3 &&
    document.getElementById('keys').offsetParent !== null, null, { timeout: 3000 });
  assert.deepEqual(await boxes(p), shown, 'as before the reload');
  await p.click('text=2 — дафнии');
  await waitForScreen(p, expected['fleapop-title'], 5, "fleapop's title by the on-screen key");
  await desk.close();
});

test('a screen of more than 4096 pixels across gets the largest picture, drawn whole', async () => {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1080 }, deviceScaleFactor: 4 });
  const { page, errors } = await openLab(context);
  await waitForScreen(page, expected.launcher, 5, 'the launcher');
  const shown = await page.evaluate(() => {
    const p = document.getElementById('picture');
    const d = p.getContext('2d').getImageData(0, 0, p.width, p.height).data;
    let grey = 0;
    for (let i = 0; i < d.length; i += 4 * 997) if (d[i] === 0xAA && d[i + 1] === 0xAA && d[i + 2] === 0xAA) ++grey;
    return { width: p.width, height: p.height, cssWidth: p.getBoundingClientRect().width, grey, samples: Math.ceil(d.length / 4 / 997) };
  });
  assert.equal(shown.width, 4096);
  assert.equal(shown.height, 3072);
  assert.ok(shown.cssWidth > 1300, JSON.stringify(shown));
  assert.ok(shown.grey > shown.samples * 0.8, `the picture is drawn: ${JSON.stringify(shown)}`);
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
  await first.waitForFunction(() => (window.poplab.framebuffer() || {}).height === 350, null, { timeout: 5000 });
  assert.equal(await first.title(), 'Изучение роста популяции дафний (модельный эксперимент)');
  assert.equal(differingPixels(await framebuffer(second), expected.launcher), 0);
  await second.bringToFront();
  await second.click('#save');  // the control takes no focus away from the page
  await second.keyboard.press('1');
  await waitForScreen(second, expected['germpop-title'], 5, 'germpop in the second tab');
  await context.close();
});

test('a browser that lacks what the page needs gets a message naming it', async () => {
  const cases = [
    ['WebAssembly', () => { delete window.WebAssembly; }],
    ['MessageChannel', () => { delete window.MessageChannel; }],
    ['TextEncoder', () => { delete window.TextEncoder; }],
    ['queueMicrotask', () => { delete window.queueMicrotask; }],
    ['canvas 2D', () => { HTMLCanvasElement.prototype.getContext = () => null; }],
  ];
  for (const [what, remove] of cases) {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.addInitScript(remove);
    await page.goto(pageUrl());
    await page.waitForSelector('#unsupported', { state: 'visible', timeout: 3000 });
    const text = await page.textContent('#unsupported-why');
    assert.ok(text.includes(what), `${what}: ${text}`);
    assert.equal(await page.isVisible('#picture'), false, what);
    assert.equal(await page.isVisible('#bar'), false, what);
    assert.deepEqual(errors, [], what);
    await page.close();
  }
});

test('a site whose Content-Security-Policy forbids WebAssembly gets a message that says so', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'poplab-csp-'));
  const file = path.join(dir, 'poplab.html');
  const html = fs.readFileSync(pagePath(), 'utf8').replace('<head>',
    '<head><meta http-equiv="Content-Security-Policy" content="script-src \'unsafe-inline\'">');
  fs.writeFileSync(file, html);
  const page = await browser.newPage();
  await page.goto(pathToFileURL(file).href);
  await page.waitForSelector('#unsupported', { state: 'visible', timeout: 5000 });
  const text = await page.textContent('#unsupported');
  assert.match(text, /Content-Security-Policy/);
  assert.match(text, /Браузер тут ни при чём/);
  await page.close();
  fs.rmSync(dir, { recursive: true });
});

test('a bad #clock= value is ignored: the programs run on the real clock', async () => {
  for (const value of ['.', '..', '1'.repeat(20), '7'.repeat(10000), '86400', '-5', '1e3']) {
    const page = await browser.newPage();
    await page.goto(pageUrl(`clock=${value}`));
    await waitForScreen(page, expected.launcher, 5, `#clock=${value.slice(0, 30)}: the launcher`);
    await page.keyboard.press('2');
    await waitForScreen(page, expected['fleapop-title'], 5, `#clock=${value.slice(0, 30)}: fleapop's title`);
    // The calibration second passes and the space bar brings the memo.
    await page.keyboard.press(' ');
    await page.waitForFunction(() => (window.poplab.framebuffer() || {}).height === 350, null, { timeout: 5000 });
    await page.close();
  }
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
  await page.waitForFunction(() => (window.poplab.framebuffer() || {}).height === 350, null, { timeout: 5000 });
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

// What the page's main thread ran in a trace of Chromium's (category toplevel) that would make a
// waiting page cost more than an empty one: a timer's callback, a frame of the compositor (a
// frame callback, an animation, a transition, a caret, a drawing) or a frame sent to be shown.
function pageWork(trace) {
  const events = JSON.parse(trace.toString()).traceEvents;
  const main = new Set(events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain')
    .map((e) => `${e.pid}:${e.tid}`));
  const work = [];
  for (const e of events) {
    if (!main.has(`${e.pid}:${e.tid}`) || !e.args) continue;
    const from = `${e.args.src_file}:${e.args.src_func}`;
    const frameSent = ((e.args.chrome_mojo_event_info || {}).mojo_interface_tag || '').startsWith('viz.');
    if (frameSent || (e.name === 'ThreadControllerImpl::RunTask' && /dom_timer|^cc\//.test(from))) {
      work.push(frameSent ? e.args.chrome_mojo_event_info.mojo_interface_tag : from);
    }
  }
  return work;
}

// A page that waits for a key runs nothing until the key comes, so the browser sleeps as it does
// for an empty page: looked at in the three waits a lesson leaves longest, the launcher, the memo
// typed, and a run finished (once its status line has cleared itself).
test('while it waits for a key the page runs nothing: no timer, no frame, no animation', async () => {
  const context = await browser.newContext({ viewport: { width: 1152, height: 894 } });
  const { page, errors } = await openLab(context);
  const expectIdle = async (what) => {
    assert.deepEqual(await page.evaluate(() => document.getAnimations().length), 0, `${what}: animations`);
    await browser.startTracing(page, { categories: ['toplevel'] });
    await page.waitForTimeout(2000);
    assert.deepEqual(pageWork(await browser.stopTracing()), [], `${what}: the page's main thread`);
  };
  await waitForScreen(page, expected.launcher, 5, 'the launcher');
  await page.waitForFunction(() => document.getElementById('journal').childElementCount > 0, null, { timeout: 5000 });
  await page.waitForTimeout(1000);
  await expectIdle('the launcher');
  await page.keyboard.press('2');
  await waitForScreen(page, expected['fleapop-title'], 5, "fleapop's title");
  await page.waitForTimeout(1500);  // the calibration second
  await page.keyboard.press(' ');
  await waitForScreen(page, expected['fleapop-memo'], 90, 'the memo');
  await expectIdle('the memo typed');
  await page.keyboard.press('a');
  await page.keyboard.press(' ');
  await waitForScreen(page, expected['fleapop-chart'], 40, 'the chart');
  await page.waitForFunction(() => document.getElementById('status').textContent === '', null, { timeout: 15000 });
  await expectIdle('a run finished');
  assert.deepEqual(errors, []);
  await context.close();
});
