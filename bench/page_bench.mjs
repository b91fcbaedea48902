// The page's figures in headless Chromium: the size of poplab.html and what takes it; side by
// side with their floors (the browser doing the least the same work needs), in rounds that take
// each figure in turn in a fresh browser: open to the launcher's picture (and, traced once, the
// WebAssembly functions compiled on their first call before it), key to the visible
// canvas's first draw, the hand-over, and open with a class's journal stored; then the CPU and
// wake-ups of the page's own browser (its processes only: those this bench started) while the
// memo types, the memo's pace, a run of 20 samples, and the same run with timers aligned as in a
// hidden tab; last the idle cost while the page waits for a key (the launcher, the memo typed, a
// run finished) beside about:blank's, each in a browser of its own, measured together.
//   bench/page_bench.sh [runs] [open]   (POPLAB_HEADFUL=1 under xvfb-run -a: the idle part in a window)
// With "open", the rounds alone (a minute, not ten). POPLAB_PAGE_BESIDE=other.html opens that page
// too in every round, between the others: two builds' open times side by side, under the same load.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

import { launch, pagePath, pageUrl } from '../tests/web/PageDriver.mjs';

const runs = Number(process.argv[2] || 9);
const roundsOnly = process.argv[3] === 'open';
const besidePage = process.env.POPLAB_PAGE_BESIDE;
if (besidePage && !fs.existsSync(besidePage)) throw new Error(`no page at ${besidePage}`);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const print = (what, value, unit) => console.log(`${what.padEnd(58)} ${value}${unit ? ' ' + unit : ''}`);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// --- Size: the page, the program (WebAssembly: compressed, as base64, in its own script
// element; or, in older pages, uncompressed in emscripten's script), emscripten's script and the
// page's own.
const html = fs.readFileSync(pagePath(), 'latin1');
const packed = /<script type="application\/octet-stream" id="program">([A-Za-z0-9+/=]*)<\/script>/.exec(html);
const inline = /data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/.exec(html);
const base64 = packed ? packed[1] : inline[1];
const wasm = packed ? zlib.inflateSync(Buffer.from(base64, 'base64')) : Buffer.from(base64, 'base64');
// emscripten's script is the one that defines createPoplab.
const programStart = html.lastIndexOf('<script>', html.indexOf('var createPoplab'));
const programEnd = html.indexOf('</script>', programStart);
const emscripten = programEnd - programStart - (packed ? 0 : base64.length);
print('poplab.html', (html.length / 1024).toFixed(1), 'KiB');
print(`  WebAssembly (${(wasm.length / 1024).toFixed(1)} KiB${packed ? ', compressed' : ''}), as base64`,
      (base64.length / 1024).toFixed(1), 'KiB');
print('  emscripten\'s script around it', (emscripten / 1024).toFixed(1), 'KiB');
print('  the page: markup, style, its scripts', ((html.length - base64.length - emscripten) / 1024).toFixed(1), 'KiB');

// --- The processes of the browsers this bench started: the descendants of this process (or of
// one browser's own process, `root`).
function parentsToChildren() {
  const children = new Map();
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
      const ppid = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1];
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(pid);
    } catch { /* gone */ }
  }
  return children;
}
function processTree(root = String(process.pid)) {
  const children = parentsToChildren();
  const ours = root === String(process.pid) ? [] : [root], todo = [root];
  while (todo.length) {
    for (const child of children.get(todo.pop()) || []) {
      ours.push(child);
      todo.push(child);
    }
  }
  return ours;
}
const clockTicks = Number(execFileSync('getconf', ['CLK_TCK']).toString());
// CPU seconds and context switches (wake-ups) of the browser's processes, all their threads;
// `page` the same of the processes that draw the page (its renderer and the GPU process).
function usage(pids = processTree()) {
  let ticks = 0, switches = 0, pageSwitches = 0;
  for (const pid of pids) {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1');
      if (!cmd.includes('chrom')) continue;
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
      const drawsPage = /--type=(renderer|gpu-process)/.test(cmd);
      for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
        const status = fs.readFileSync(`/proc/${pid}/task/${task}/status`, 'latin1');
        const n = Number(/voluntary_ctxt_switches:\s+(\d+)/.exec(status)[1]);
        switches += n;
        if (drawsPage) pageSwitches += n;
      }
    } catch { /* gone */ }
  }
  return { cpu: ticks / clockTicks, switches, pageSwitches, at: performance.now() };
}
function rate(from, to) {
  const seconds = (to.at - from.at) / 1000;
  return { cpu: (to.cpu - from.cpu) / seconds * 100, wakeups: (to.switches - from.switches) / seconds,
           pageWakeups: (to.pageSwitches - from.pageSwitches) / seconds };
}

// The exact picture's pixels in the page: asked of the program where the page offers that
// (a read for tests), else from the hidden canvas older pages drew it in.
function exactPixels(x, y, width, height) {
  const fb = window.poplab && window.poplab.framebuffer ? window.poplab.framebuffer() : null;
  if (!fb) return document.getElementById('framebuffer').getContext('2d').getImageData(x, y, width, height).data;
  const d = new Uint8ClampedArray(width * height * 4);
  for (let row = 0; row < height; ++row)
    d.set(fb.rgba.subarray(((y + row) * fb.width + x) * 4, ((y + row) * fb.width + x + width) * 4), row * width * 4);
  return d;
}
const exactHeight = () => (window.poplab && window.poplab.framebuffer
  ? (window.poplab.framebuffer() || { height: 0 }).height : document.getElementById('framebuffer').height);

// The launcher's whole menu is on the page (its last line, in blue).
const launcherShown = (page) => page.evaluate(`(${exactPixels})(232, 280, 144, 14)`).then((d) => {
  for (let i = 0; i < d.length; i += 4) if (d[i] === 0 && d[i + 1] === 0 && d[i + 2] === 0xAA) return true;
  return false;
});

// The floors: what the browser itself takes for the least of the same work, a page that only
// fills one canvas of the picture's size (1152 x 864 here) at open, and again at each key.
const floorPage = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'poplab-floor-')), 'floor.html');
fs.writeFileSync(floorPage, `<!doctype html><html><head><meta charset="utf-8"><style>html,body{margin:0;
background:#000}</style></head><body><canvas id="c" width="1152" height="864"></canvas><script>
const context = document.getElementById('c').getContext('2d', { desynchronized: true });
const image = new ImageData(1152, 864);
function fill(v) {
  new Uint32Array(image.data.buffer).fill(0xFF000000 | v);
  context.putImageData(image, 0, 0);
}
fill(0xAA0000);
window.filledAt = performance.now();
addEventListener('keydown', (e) => { fill(0xAA00); window.keyToFill = performance.now() - e.timeStamp; });
</script></body></html>`);
const floorUrl = pathToFileURL(floorPage).href;

const VIEWPORT = { width: 1152, height: 894 };
async function fresh(what) {
  const own = await launch();
  const page = await own.newPage({ viewport: VIEWPORT });
  try {
    return await what(page);
  } finally {
    await own.close();
  }
}

// Open to the launcher's first canvas draw and to its whole menu presented (the last draw
// before it waits for a key), in the page's own time from navigation.
async function openLab(page, url = pageUrl('')) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.poplab && window.poplab.firstPresentAt);
  await page.waitForTimeout(700);
  if (!(await launcherShown(page))) throw new Error('the launcher is not shown');
  return page.evaluate(() => ({ first: window.poplab.firstPresentAt, menu: window.poplab.lastPresentAt }));
}
async function openFloor(page) {
  await page.goto(floorUrl, { waitUntil: 'load' });
  return (await page.waitForFunction(() => window.filledAt)).jsonValue();
}
// The same with a journal of `runs` runs (half of each experiment) stored, or an empty one: put
// there by the floor's page, of the same origin (file:), which the page then replaces.
async function openWithJournal(page, runs) {
  await page.goto(floorUrl, { waitUntil: 'load' });
  await page.evaluate((n) => {
    const two = (v) => String(v).padStart(2, '0');
    const row = (k) => `23.12.2026;${two(10 + Math.floor(k / 3600) % 10)}:${two(Math.floor(k / 60) % 60)}:${two(k % 60)};` +
      Array.from({ length: 20 }, (_, i) => (k * 7 + i * 13) % 200 + 1).join(';');
    const value = { generation: '' };
    value.daphnia = Array.from({ length: n / 2 }, (_, k) => row(k));
    value.microbes = Array.from({ length: n / 2 }, (_, k) => row(k + n));
    if (n) localStorage.setItem('poplab.journal', JSON.stringify(value));
  }, runs);
  return openLab(page);
}

// Draws after a key: the time from the key to the first draw of the visible canvas after it.
const watchKeys = (page) => page.addInitScript(() => {
  window.addEventListener('keydown', (e) => { window.lastKeyAt = e.timeStamp; window.firstPresentAfterKey = 0; }, true);
});
const watchPresents = (page) => page.evaluate(() => {
  window.poplab.onPresent = (t) => { if (!window.firstPresentAfterKey && window.lastKeyAt) window.firstPresentAfterKey = t - window.lastKeyAt; };
});
const keyToCanvas = (page) => page.waitForFunction(() => window.firstPresentAfterKey, null, { timeout: 5000 })
  .then((h) => h.jsonValue());

// Fleapop's title to the memo (a whole new picture, in another mode); for the floor a key that
// fills its canvas anew.
async function titleToMemo(page) {
  await watchKeys(page);
  await openLab(page);
  await page.keyboard.press('2');
  await page.waitForFunction(() => document.title.startsWith('Изучение'));
  await watchPresents(page);  // the new program's page object is the same
  await page.waitForTimeout(1500);  // the calibration second
  await page.evaluate(() => { window.lastKeyAt = 0; window.firstPresentAfterKey = 0; });
  await page.keyboard.press(' ');
  return keyToCanvas(page);
}
async function keyFloor(page) {
  await openFloor(page);
  await page.waitForTimeout(300);
  await page.keyboard.press(' ');
  return (await page.waitForFunction(() => window.keyToFill)).jsonValue();
}
// The hand-over: "2" in the launcher to fleapop's first draw.
async function handOver(page) {
  await watchKeys(page);
  await openLab(page);
  await watchPresents(page);
  await page.keyboard.press('2');
  return keyToCanvas(page);
}

const figures = { open: [], openFloor: [], firstDraw: [], key: [], keyFloor: [], handOver: [], stored: [], empty: [],
                  besideOpen: [], besideFirstDraw: [] };
for (let i = 0; i < runs; ++i) {
  // (The two pages take turns at coming first.)
  const openBeside = async () => {
    if (!besidePage) return;
    const other = await fresh((p) => openLab(p, pathToFileURL(besidePage).href));
    figures.besideOpen.push(other.menu);
    figures.besideFirstDraw.push(other.first);
  };
  if (i % 2) await openBeside();
  const opened = await fresh((p) => openLab(p));
  figures.open.push(opened.menu);
  figures.firstDraw.push(opened.first);
  if (!(i % 2)) await openBeside();
  figures.openFloor.push(await fresh(openFloor));
  figures.key.push(await fresh(titleToMemo));
  figures.keyFloor.push(await fresh(keyFloor));
  figures.handOver.push(await fresh(handOver));
  figures.stored.push((await fresh((p) => openWithJournal(p, 10000))).menu);
  figures.empty.push((await fresh((p) => openWithJournal(p, 0))).menu);
}
// The WebAssembly functions Chromium compiles on their first call, on the page's own thread,
// before the launcher's picture is presented: a count the machine's load does not change, and
// the time they took (traced, so somewhat longer than untraced).
async function compiledBeforeMenu(page, url = pageUrl('')) {
  await page.addInitScript(() => {
    let shown = null;
    Object.defineProperty(window, 'poplab', {
      configurable: true,
      get: () => shown,
      set: (p) => {
        shown = p;
        let own = null;
        Object.defineProperty(p, 'onPresent', {
          get: () => (t) => { console.timeStamp('poplab present'); if (own) own(t); },
          set: (f) => { own = f; },
        });
      },
    });
  });
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', (d) => events.push(...d.value));
  const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', { traceConfig: { includedCategories: ['v8.wasm', 'devtools.timeline'] },
                                    transferMode: 'ReportEvents' });
  await openLab(page, url);
  await cdp.send('Tracing.end');
  await complete;
  const presents = events.filter((e) => e.name === 'TimeStamp' && e.args?.data?.message === 'poplab present');
  if (presents.length < 2) throw new Error('the launcher\'s two presents were not traced');
  const menuAt = presents[1].ts;
  const lazy = events.filter((e) => e.name === 'wasm.CompileLazy' && e.ts < menuAt);
  return { count: lazy.length, ms: lazy.reduce((sum, e) => sum + e.dur, 0) / 1000 };
}
const compiled = await fresh((p) => compiledBeforeMenu(p));
const compiledBeside = besidePage ? await fresh((p) => compiledBeforeMenu(p, pathToFileURL(besidePage).href)) : null;

const range = (v) => `${median(v).toFixed(1)} ms (${Math.min(...v).toFixed(1)}-${Math.max(...v).toFixed(1)})`;
const beside = (what, v, floor, floorWhat) => console.log(`${what.padEnd(58)} ${range(v).padEnd(24)} ` +
  `${floorWhat} ${range(floor)}: ${(median(v) / median(floor)).toFixed(2)}x`);
console.log(`median (lowest-highest) of ${runs} rounds, each figure in a fresh browser:`);
beside('open to the launcher\'s picture presented', figures.open, figures.openFloor, 'floor (one canvas filled)');
beside('open to the first canvas draw', figures.firstDraw, figures.openFloor, 'floor (one canvas filled)');
const compiledText = (c) => `${c.count} (${c.ms.toFixed(1)} ms traced)`;
print('  WebAssembly functions compiled on first call before it', compiledText(compiled));
beside('key to first draw of the visible canvas (title to memo)', figures.key, figures.keyFloor,
       'floor (a key fills one canvas)');
print('hand-over, "2" to fleapop\'s first draw', range(figures.handOver));
beside('10,000 runs stored: open to the launcher\'s picture', figures.stored, figures.empty, 'empty journal');
if (besidePage) {
  console.log(`beside it, ${besidePage}:`);
  beside('open to the launcher\'s picture presented', figures.besideOpen, figures.openFloor, 'floor (one canvas filled)');
  beside('open to the first canvas draw', figures.besideFirstDraw, figures.openFloor, 'floor (one canvas filled)');
  print('  WebAssembly functions compiled on first call before it', compiledText(compiledBeside));
  beside('  this page\'s open beside that one\'s', figures.open, figures.besideOpen, 'that one');
  // Round by round (the two opened one after the other), which the load of the moment weighs on alike.
  const less = figures.open.map((v, i) => v - figures.besideOpen[i]);
  print('  this page\'s open less that one\'s, round by round',
        `${median(less).toFixed(1)} ms (median), this one faster in ${less.filter((d) => d < 0).length} of ${runs}`);
}
if (roundsOnly) process.exit(0);

// --- The same browser for what follows.
const browser = await launch();
async function newPage(viewport = VIEWPORT) {
  const page = await browser.newPage({ viewport });
  await page.addInitScript(() => {
    window.addEventListener('keydown', (e) => {
      window.lastKeyAt = e.timeStamp;
      window.firstPresentAfterKey = 0;
    }, true);
  });
  return page;
}
// Row 25 of the work screen holds the caption once a run is over (a script of the page).
const captionScript = `(${exactHeight})() === 350 && (() => {
    const d = (${exactPixels})(392, 336, 100, 14);
    for (let i = 0; i < d.length; i += 4) if (d[i] === 0 && d[i + 1] === 0 && d[i + 2] === 0xAA) return true;
    return false;
  })()`;
const captionShown = (page) => page.evaluate(captionScript);
// The memo's last line ends in row 23; its last character stands in column 65.
const memoTyped = (p) => p.waitForFunction(`(() => {
    const d = (${exactPixels})(512, 308, 8, 14);
    for (let i = 0; i < d.length; i += 4) if (d[i + 2] === 0xAA && d[i] === 0) return true;
    return false;
  })()`, null, { timeout: 90000, polling: 200 });
const page = await newPage();


// --- The memo's pace (and the browser's CPU meanwhile) and a run of 20 samples; `beforeRun` is
// done just before the run's key.
async function memoAndRun(p, beforeRun = async () => {}) {
  await p.goto(pageUrl(''), { waitUntil: 'load' });
  await p.waitForTimeout(300);
  await p.keyboard.press('2');
  await p.waitForTimeout(1600);
  const typingStart = performance.now();
  await p.keyboard.press(' ');
  await pause(2000);
  await p.evaluate(() => {
    window.presentsDuringMemo = 0;
    window.sleepsBeforeMemo = window.poplab.sleepCount;
    const shown = window.poplab.onPresent;
    window.poplab.onPresent = (t) => { ++window.presentsDuringMemo; if (shown) shown(t); };
  });
  const from = usage();
  await memoTyped(p);
  const typingCost = rate(from, usage());
  const memoSeconds = (performance.now() - from.at) / 1000;
  typingCost.frames = await p.evaluate(() => window.presentsDuringMemo) / memoSeconds;
  typingCost.sleeps = await p.evaluate(() => window.poplab.sleepCount - window.sleepsBeforeMemo) / memoSeconds;
  const typing = (performance.now() - typingStart) / 1000;
  await p.keyboard.press('a');
  await beforeRun();
  const runStart = performance.now();
  await p.keyboard.press(' ');
  while (!(await captionShown(p))) {
    await pause(10);
    if (performance.now() - runStart > 120000) break;
  }
  return { typing, typingCost, run: (performance.now() - runStart) / 1000 };
}
const visible = await memoAndRun(page);
print('memo pace (1350 characters)', (visible.typing / 1350 * 1000).toFixed(1), 'ms a character');
print('CPU while the memo types (the browser, all its processes)', visible.typingCost.cpu.toFixed(2), '% of a core');
print('  wake-ups', visible.typingCost.wakeups.toFixed(0), 'a second');
print('  frames presented', visible.typingCost.frames.toFixed(1), 'a second');
print('  times the program slept (one a character: 40 a second)', visible.typingCost.sleeps.toFixed(1), 'a second');
print('run of 20 samples', visible.run.toFixed(2), 's');

// What the same number of frames a second costs this browser by itself: a page that only moves
// one small box as often, with a timer of its own.
{
  const floor = await browser.newPage({ viewport: { width: 1152, height: 894 } });
  await floor.setContent('<body style="margin:0;background:#000"><div id="d" style="position:absolute;' +
                         'width:10px;height:10px;background:#fff"></div></body>');
  await floor.evaluate((perSecond) => {
    let n = 0;
    const tick = () => { document.getElementById('d').style.left = (++n % 100) + 'px'; setTimeout(tick, 1000 / perSecond); };
    tick();
  }, visible.typingCost.frames);
  await floor.waitForTimeout(2000);
  const from = usage();
  await floor.waitForTimeout(10000);
  const cost = rate(from, usage());
  print(`  the browser's own cost of ${visible.typingCost.frames.toFixed(0)} frames a second (a box moved)`,
        cost.cpu.toFixed(2), '% of a core');
  print('  wake-ups', cost.wakeups.toFixed(0), 'a second');
  await floor.close();
}

// A hidden tab: Chromium aligns a hidden tab's timers to whole seconds. Playwright's pages never
// become hidden, so the same alignment is put on the page's timers here, for the run alone.
const aligned = await newPage();
await aligned.addInitScript(() => {
  const plain = window.setTimeout;
  window.alignTimers = false;
  window.setTimeout = (f, ms, ...rest) => {
    if (!window.alignTimers) return plain(f, ms, ...rest);
    const at = performance.now() + (ms || 0);
    return plain(f, Math.ceil(at / 1000) * 1000 - performance.now(), ...rest);
  };
});
const hidden = await memoAndRun(aligned, () => aligned.evaluate(() => { window.alignTimers = true; }));
print('run of 20 samples, timers aligned to whole seconds', hidden.run.toFixed(2), 's');
await browser.close();

// --- Idle: what the browser costs while the page waits for a key, in three places (the
// launcher, the memo typed, a run finished), beside about:blank and the floor's page. A browser's
// own work comes and goes with its age (its start-up tasks in the first seconds, V8's memory
// reducer some 30 s after a page's load, its periodic chores): so each page has a fresh browser
// of its own, all are started together and brought to their places at once, and all are
// measured over the same window, 30 s after the last is there. Then the page's main thread is
// traced over a further window: the tasks it ran, by where they were posted from.
const IDLE_SETTLE_MS = 30000, IDLE_WINDOW_MS = 30000, TRACE_WINDOW_MS = 10000;
const idleRounds = Math.max(1, Math.ceil(runs / 3));
const headful = Boolean(process.env.POPLAB_HEADFUL);  // a window, under Xvfb (xvfb-run -a)
async function toMemoTyped(p) {
  await openLab(p);
  await p.keyboard.press('2');
  await p.waitForTimeout(1600);  // the calibration second
  await p.keyboard.press(' ');
  await p.waitForTimeout(2000);
  await memoTyped(p);
}
const idleStates = [
  { name: 'about:blank', reach: (p) => p.goto('about:blank') },
  { name: 'the floor\'s page (one canvas filled)', reach: (p) => p.goto(floorUrl, { waitUntil: 'load' }) },
  { name: 'the launcher waiting for a key', reach: (p) => openLab(p) },
  { name: 'the memo typed, waiting for a key', reach: toMemoTyped },
  {
    name: 'a run finished, waiting for a key',
    reach: async (p) => {
      await toMemoTyped(p);
      await p.keyboard.press('a');
      await p.keyboard.press(' ');
      await p.waitForTimeout(19000);
      await p.waitForFunction(captionScript, null, { timeout: 60000, polling: 200 });
    },
  },
];

// The tasks the page's main thread ran in a trace (the renderer's CrRendererMain), by the source
// that posted them; the tracing's own left out, V8's garbage collector counted apart.
function mainThreadTasks(trace) {
  const events = JSON.parse(trace.toString()).traceEvents;
  const main = new Set();
  for (const e of events) {
    if (e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain') main.add(`${e.pid}:${e.tid}`);
  }
  const tasks = { all: 0, collector: 0, sources: new Map() };
  for (const e of events) {
    if (e.name !== 'ThreadControllerImpl::RunTask' || !main.has(`${e.pid}:${e.tid}`)) continue;
    const from = (e.args && e.args.src_file) || '?';
    if (/^base\/(trace_event|tracing)\//.test(from)) continue;
    ++tasks.all;
    if (/^v8\/src\/heap\//.test(from)) ++tasks.collector;
    const where = `${from}:${e.args.src_func || ''}`;
    tasks.sources.set(where, (tasks.sources.get(where) || 0) + 1);
  }
  return tasks;
}

async function idleRound() {
  const open = [];
  try {
    for (const state of idleStates) {
      const before = new Set(parentsToChildren().get(String(process.pid)) || []);
      const own = await launch([], { headless: !headful });
      const root = (parentsToChildren().get(String(process.pid)) || []).find((pid) => !before.has(pid));
      open.push({ state, own, root, page: await own.newPage({ viewport: VIEWPORT }) });
    }
    await Promise.all(open.map((b) => b.state.reach(b.page)));
    await pause(IDLE_SETTLE_MS);
    const from = open.map((b) => usage(processTree(b.root)));
    await pause(IDLE_WINDOW_MS);
    const costs = open.map((b, i) => rate(from[i], usage(processTree(b.root))));
    await Promise.all(open.map((b) => b.own.startTracing(b.page, { categories: ['toplevel'] })));
    await pause(TRACE_WINDOW_MS);
    const traces = await Promise.all(open.map((b) => b.own.stopTracing()));
    return costs.map((cost, i) => ({ ...cost, tasks: mainThreadTasks(traces[i]) }));
  } finally {
    await Promise.all(open.map((b) => b.own.close()));
  }
}
const idle = [];
for (let i = 0; i < idleRounds; ++i) idle.push(await idleRound());
const idleFigures = (k, f) => idle.map((round) => f(round[k]));
console.log(`idle${headful ? ' (a window, under Xvfb)' : ''}: each page in a fresh browser, all measured over the ` +
            `same ${IDLE_WINDOW_MS / 1000} s; median (lowest-highest) of ${idleRounds} rounds`);
const blankWakeups = median(idleFigures(0, (c) => c.wakeups));
const span = (v, digits) => `${median(v).toFixed(digits)} (${Math.min(...v).toFixed(digits)}-${Math.max(...v).toFixed(digits)})`;
const sourcesOf = (k) => {
  const sources = new Map();
  for (const round of idle) for (const [where, n] of round[k].tasks.sources) sources.set(where, (sources.get(where) || 0) + n);
  return sources;
};
idleStates.forEach((state, k) => {
  const wakeups = idleFigures(k, (c) => c.wakeups);
  const tasks = idleFigures(k, (c) => c.tasks.all / (TRACE_WINDOW_MS / 1000));
  const collector = idleFigures(k, (c) => c.tasks.collector / (TRACE_WINDOW_MS / 1000));
  console.log(`  ${state.name.padEnd(40)} CPU ${span(idleFigures(k, (c) => c.cpu), 2)} % of a core, ` +
              `wake-ups ${span(wakeups, 1)} a second${k ? ` (${(median(wakeups) / blankWakeups).toFixed(2)}x)` : ''}`);
  console.log(`    its renderer and GPU process ${span(idleFigures(k, (c) => c.pageWakeups), 1)} wake-ups a second; ` +
              `its main thread ${span(tasks, 1)} tasks a second, traced` +
              (median(collector) ? ` (V8's garbage collector ${median(collector).toFixed(1)})` : ''));
});
// Tasks of the programs' pages from a source about:blank's main thread never ran: the page's own.
const blankSources = sourcesOf(0);
const own = new Map();
idleStates.forEach((state, k) => {
  if (k < 2) return;
  for (const [where, n] of sourcesOf(k)) if (!blankSources.has(where)) own.set(where, (own.get(where) || 0) + n);
});
console.log(`  tasks on the programs' pages from sources about:blank never ran: ${own.size ? '' : 'none'}`);
for (const [where, n] of [...own].sort((x, y) => y[1] - x[1]).slice(0, 8)) console.log(`    ${n} from ${where}`);
