// The page's figures in headless Chromium: the size of poplab.html and what takes it, the time
// from opening the page to the launcher's picture, key to changed canvas, the CPU of the
// renderer and GPU processes while the launcher waits, the memo's pace, a run of 20 samples, and
// the same run in a hidden tab.
//   bench/page_bench.sh [runs]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';

import { launch, pagePath, pageUrl } from '../tests/web/PageDriver.mjs';

const runs = Number(process.argv[2] || 9);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const print = (what, value, unit) => console.log(`${what.padEnd(52)} ${value}${unit ? ' ' + unit : ''}`);

// --- Size: the page, the script around the program, and the program (WebAssembly, as base64).
const html = fs.readFileSync(pagePath(), 'latin1');
const base64 = /data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/.exec(html)[1];
const scriptStart = html.indexOf('<script>'), pageScript = html.lastIndexOf('<script>');
print('poplab.html', (html.length / 1024).toFixed(1), 'KB');
print('  WebAssembly (base64 of ' + (Buffer.from(base64, 'base64').length / 1024).toFixed(1) + ' KB)',
      (base64.length / 1024).toFixed(1), 'KB');
print('  emscripten\'s script around it', ((pageScript - scriptStart - base64.length) / 1024).toFixed(1), 'KB');
print('  the page: markup, style, its script', ((html.length - pageScript + scriptStart) / 1024).toFixed(1), 'KB');

// Chromium's processes by type (renderer, gpu-process), for their CPU time.
function chromiumProcesses() {
  const out = {};
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      // Chromium's children rewrite their command line as one string with blanks.
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').split(/[\0 ]/);
      if (!cmd[0].includes('chrom')) continue;
      const type = (cmd.find((a) => a.startsWith('--type=')) || '--type=browser').slice(7);
      (out[type] = out[type] || []).push(pid);
    } catch { /* gone */ }
  }
  return out;
}
function cpuSeconds(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const f = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
      const fields = f.slice(f.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch { /* gone */ }
  }
  return ticks / Number(execFileSync('getconf', ['CLK_TCK']).toString());
}

const before = new Set(Object.values(chromiumProcesses()).flat());
const browser = await launch();
const ours = () => {
  const all = chromiumProcesses(), mine = {};
  for (const [type, pids] of Object.entries(all)) mine[type] = pids.filter((p) => !before.has(p));
  return mine;
};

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

// --- Opening the page to the launcher's picture, and the hand-over "2" to fleapop's title.
const opened = [], handOver = [], titleToMemo = [], handlerDelays = [];
const page = await newPage();
for (let i = 0; i < runs; ++i) {
  await page.goto(pageUrl(''), { waitUntil: 'load' });
  await page.waitForFunction(() => window.poplab && window.poplab.firstPresentAt);
  opened.push(await page.evaluate(() => window.poplab.firstPresentAt));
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
// The hand-over, timed from the key to the next program's first picture.
for (let i = 0; i < runs; ++i) {
  await page.goto(pageUrl(''), { waitUntil: 'load' });
  await page.waitForFunction(() => window.poplab && window.poplab.firstPresentAt);
  await watchPresents(page);
  await page.waitForTimeout(300);
  await page.keyboard.press('2');
  handOver.push(await keyToCanvas(page));
}
print('page opened to launcher picture complete, median', median(opened).toFixed(1), 'ms');
print('key to changed canvas (title to memo), median', median(titleToMemo).toFixed(1), 'ms');
print('  of which before the page sees the key, median', median(handlerDelays).toFixed(1), 'ms');
print('hand-over, "2" to fleapop\'s picture, median', median(handOver).toFixed(1), 'ms');

// --- CPU of the renderer and GPU processes while the launcher waits for a key, over 10 s.
await page.goto(pageUrl(''), { waitUntil: 'load' });
await page.waitForTimeout(2000);
const procs = ours();
const watched = [...(procs.renderer || []), ...(procs['gpu-process'] || [])];
const c0 = cpuSeconds(watched), w0 = performance.now();
await page.waitForTimeout(10000);
const cpu = (cpuSeconds(watched) - c0) / ((performance.now() - w0) / 1000);
print(`CPU while the launcher waits (${watched.length} renderer and GPU processes)`, (cpu * 100).toFixed(2),
      '% of a core');

// --- The memo's pace and a run of 20 samples; `beforeRun` is done just before the run's key.
async function memoAndRun(p, beforeRun = async () => {}) {
  await p.goto(pageUrl(''), { waitUntil: 'load' });
  await p.waitForTimeout(300);
  await p.keyboard.press('2');
  await p.waitForTimeout(1600);
  const typingStart = performance.now();
  await p.keyboard.press(' ');
  // The memo's last line ends in row 23; its last character stands in column 65.
  await p.waitForFunction(() => {
    const d = document.getElementById('framebuffer').getContext('2d').getImageData(512, 308, 8, 14).data;
    for (let i = 0; i < d.length; i += 4) if (d[i + 2] === 0xAA && d[i] === 0) return true;
    return false;
  }, null, { timeout: 90000, polling: 5 });
  const typing = (performance.now() - typingStart) / 1000;
  await p.keyboard.press('a');
  await beforeRun();
  const runStart = performance.now();
  await p.keyboard.press(' ');
  while (!(await captionShown(p))) {
    await new Promise((r) => setTimeout(r, 10));
    if (performance.now() - runStart > 120000) break;
  }
  return { typing, run: (performance.now() - runStart) / 1000 };
}
const visible = await memoAndRun(page);
print('memo pace (1350 characters)', (visible.typing / 1350 * 1000).toFixed(1), 'ms a character');
print('run of 20 samples', visible.run.toFixed(2), 's');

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
