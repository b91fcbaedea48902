// The page's figures in headless Chromium: the size of poplab.html and what takes it, the time
// from opening the page in a fresh browser to the first frame that shows the launcher, key to
// changed canvas, the CPU and wake-ups of the page's own browser (its processes only: those this
// bench started) while the launcher waits and while the memo types, the memo's pace, a run of 20
// samples, and the same run with timers aligned as in a hidden tab.
//   bench/page_bench.sh [runs]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';

import { launch, pagePath, pageUrl } from '../tests/web/PageDriver.mjs';

const runs = Number(process.argv[2] || 9);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const print = (what, value, unit) => console.log(`${what.padEnd(58)} ${value}${unit ? ' ' + unit : ''}`);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// --- Size: the page, the script around the program, and the program (WebAssembly, as base64).
const html = fs.readFileSync(pagePath(), 'latin1');
const base64 = /data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/.exec(html)[1];
// emscripten's script is the one that holds the WebAssembly; the page's own scripts follow it.
const programStart = html.lastIndexOf('<script>', html.indexOf(base64));
const programEnd = html.indexOf('</script>', programStart);
print('poplab.html', (html.length / 1024).toFixed(1), 'KB');
print('  WebAssembly (base64 of ' + (Buffer.from(base64, 'base64').length / 1024).toFixed(1) + ' KB)',
      (base64.length / 1024).toFixed(1), 'KB');
print('  emscripten\'s script around it', ((programEnd - programStart - base64.length) / 1024).toFixed(1), 'KB');
print('  the page: markup, style, its scripts', ((html.length - programEnd + programStart) / 1024).toFixed(1), 'KB');

// --- The processes of the browsers this bench started: the descendants of this process.
function processTree() {
  const children = new Map();
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
      const ppid = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1];
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(pid);
    } catch { /* gone */ }
  }
  const ours = [], todo = [String(process.pid)];
  while (todo.length) {
    for (const child of children.get(todo.pop()) || []) {
      ours.push(child);
      todo.push(child);
    }
  }
  return ours;
}
const clockTicks = Number(execFileSync('getconf', ['CLK_TCK']).toString());
// CPU seconds and context switches (wake-ups) of the browser's processes, all their threads.
function usage() {
  let ticks = 0, switches = 0;
  for (const pid of processTree()) {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1');
      if (!cmd.includes('chrom')) continue;
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
      for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
        const status = fs.readFileSync(`/proc/${pid}/task/${task}/status`, 'latin1');
        switches += Number(/voluntary_ctxt_switches:\s+(\d+)/.exec(status)[1]);
      }
    } catch { /* gone */ }
  }
  return { cpu: ticks / clockTicks, switches, at: performance.now() };
}
function rate(from, to) {
  const seconds = (to.at - from.at) / 1000;
  return { cpu: (to.cpu - from.cpu) / seconds * 100, wakeups: (to.switches - from.switches) / seconds };
}

// The first frame whose picture holds the launcher's whole menu (its last line, in blue), in
// the page's own time from navigation.
function watchForLauncher() {
  let page;
  Object.defineProperty(window, 'poplab', {
    configurable: true,
    get: () => page,
    set: (p) => {
      page = p;
      p.onPresent = (t) => {
        if (window.launcherShownAt) return;
        const d = document.getElementById('framebuffer').getContext('2d').getImageData(232, 280, 144, 14).data;
        for (let i = 0; i < d.length; i += 4)
          if (d[i] === 0 && d[i + 1] === 0 && d[i + 2] === 0xAA) { window.launcherShownAt = t; return; }
      };
    },
  });
}

const opened = [];
for (let i = 0; i < runs; ++i) {
  const fresh = await launch();
  const page = await fresh.newPage({ viewport: { width: 1152, height: 894 } });
  await page.addInitScript(watchForLauncher);
  await page.goto(pageUrl(''), { waitUntil: 'load' });
  opened.push(await (await page.waitForFunction(() => window.launcherShownAt)).jsonValue());
  await fresh.close();
}
print('fresh browser: page opened to the launcher\'s first frame, median', median(opened).toFixed(1), 'ms');

const browser = await launch();
async function newPage(viewport = { width: 1152, height: 894 }) {
  const page = await browser.newPage({ viewport });
  await page.addInitScript(() => {
    window.addEventListener('keydown', (e) => {
      window.lastKeyAt = e.timeStamp;
      window.handlerDelay = performance.now() - e.timeStamp;  // the browser's part before the page sees it
      window.firstPresentAfterKey = 0;
    }, true);
  });
  return page;
}
const keyToCanvas = (page) => page.waitForFunction(() => window.firstPresentAfterKey, null, { timeout: 5000 })
  .then((h) => h.jsonValue());
const watchPresents = (page) => page.evaluate(() => {
  window.poplab.onPresent = (t) => { if (!window.firstPresentAfterKey && window.lastKeyAt) window.firstPresentAfterKey = t - window.lastKeyAt; };
});
// Row 25 of the work screen holds the caption once a run is over.
const captionShown = (page) => page.evaluate(() => {
  const c = document.getElementById('framebuffer');
  if (c.height !== 350) return false;
  const d = c.getContext('2d').getImageData(392, 336, 100, 14).data;
  for (let i = 0; i < d.length; i += 4) if (d[i] === 0 && d[i + 1] === 0 && d[i + 2] === 0xAA) return true;
  return false;
});

// --- Key to changed canvas: fleapop's title to the memo (a mode change), and the hand-over.
const handOver = [], titleToMemo = [], handlerDelays = [];
const page = await newPage();
for (let i = 0; i < runs; ++i) {
  await page.goto(pageUrl(''), { waitUntil: 'load' });
  await page.waitForFunction(() => window.poplab && window.poplab.firstPresentAt);
  await page.waitForTimeout(300);
  await page.keyboard.press('2');
  await page.waitForFunction(() => document.title.startsWith('Изучение'));
  await watchPresents(page);  // the new program's page object is the same
  await page.waitForTimeout(1500);  // the calibration second
  await page.evaluate(() => { window.lastKeyAt = 0; window.firstPresentAfterKey = 0; });
  await page.keyboard.press(' ');
  titleToMemo.push(await keyToCanvas(page));
  handlerDelays.push(await page.evaluate(() => window.handlerDelay));
}
for (let i = 0; i < runs; ++i) {
  await page.goto(pageUrl(''), { waitUntil: 'load' });
  await page.waitForFunction(() => window.poplab && window.poplab.firstPresentAt);
  await watchPresents(page);
  await page.waitForTimeout(300);
  await page.keyboard.press('2');
  handOver.push(await keyToCanvas(page));
}
print('key to changed canvas (title to memo), median', median(titleToMemo).toFixed(1), 'ms');
print('  of which before the page sees the key, median', median(handlerDelays).toFixed(1), 'ms');
print('hand-over, "2" to fleapop\'s picture, median', median(handOver).toFixed(1), 'ms');

// --- The browser's CPU while the launcher waits for a key, over 10 s.
await page.goto(pageUrl(''), { waitUntil: 'load' });
await page.waitForTimeout(2000);
const idleFrom = usage();
await page.waitForTimeout(10000);
const idle = rate(idleFrom, usage());
print('CPU while the launcher waits (the browser, all its processes)', idle.cpu.toFixed(2), '% of a core');
print('  wake-ups', idle.wakeups.toFixed(0), 'a second');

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
  // The memo's last line ends in row 23; its last character stands in column 65.
  await p.waitForFunction(() => {
    const d = document.getElementById('framebuffer').getContext('2d').getImageData(512, 308, 8, 14).data;
    for (let i = 0; i < d.length; i += 4) if (d[i + 2] === 0xAA && d[i] === 0) return true;
    return false;
  }, null, { timeout: 90000, polling: 200 });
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
