// The page's journal at a class's scale, in headless Chromium: merging the CSV files of a class
// (30 pupils, 10 runs of each experiment: 600 runs in 60 files) and drawing both parts, charts
// and tables; then 10,000 runs. The files are made by the real programs (classjournal). Then
// one file of 20,000 runs and one of 50 MB: how long the page is held at most at a time (the
// browser's long tasks) and how long the whole merge, or the refusal, takes.
//   POPLAB_PAGE=build/web/poplab.html POPLAB_CLASSJOURNAL=build/test/bin/classjournal node bench/journal_bench.mjs [runs]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { launch, pageUrl } from '../tests/web/PageDriver.mjs';

const repeats = Number(process.argv[2] || 5);

function classFiles(pupils, runs) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'poplab-class-'));
  execFileSync(process.env.POPLAB_CLASSJOURNAL, [dir, String(pupils), String(runs)]);
  const files = fs.readdirSync(dir).sort().map((name) => ({ name, text: fs.readFileSync(path.join(dir, name), 'utf8') }));
  fs.rmSync(dir, { recursive: true });
  return files;
}

// Milliseconds from the files given to the page until both parts are drawn, charts included.
async function mergeOnce(browser, files) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  await page.goto(pageUrl());
  await page.waitForFunction(() => window.poplab && window.poplab.journal);
  // The journal module's own instance, made once per page before the first merge.
  await page.evaluate(() => window.poplab.journal.csv('daphnia'));
  const result = await page.evaluate((given) => new Promise((resolve) => {
    const journal = window.poplab.journal;
    const files = given.map((f) => new File([f.text], f.name, { type: 'text/csv' }));
    const drawn = new Set();
    const start = performance.now();
    journal.onChart = (kind) => {
      drawn.add(kind);
      if (drawn.size === 2) {
        const ms = performance.now() - start;
        // And once the browser has laid the section out.
        document.getElementById('journal').getBoundingClientRect();
        resolve({ ms, laidOut: performance.now() - start, runs: journal.rows.daphnia.length + journal.rows.microbes.length });
      }
    };
    journal.merge(files);
  }), files);
  await context.close();
  return result;
}

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.floor(v.length / 2)];
}

const browser = await launch();
const cases = [
  { what: 'a class: 30 pupils x 10 runs x 2 experiments', pupils: 30, runs: 10 },
  { what: '10,000 runs: 50 files x 100 runs x 2 experiments', pupils: 50, runs: 100 },
];
console.log(`median of ${repeats} merges, each in a fresh page`);
for (const c of cases) {
  const files = classFiles(c.pupils, c.runs);
  const figures = [], laidOut = [];
  let runs = 0;
  for (let i = 0; i < repeats; ++i) {
    const r = await mergeOnce(browser, files);
    figures.push(r.ms);
    laidOut.push(r.laidOut);
    runs = r.runs;
  }
  console.log(`${c.what}: ${files.length} files, ${runs} runs kept; merged, charts and tables drawn in ` +
              `${median(figures).toFixed(1)} ms (min ${Math.min(...figures).toFixed(1)}, max ${Math.max(...figures).toFixed(1)}), ` +
              `laid out by ${median(laidOut).toFixed(1)} ms`);
}

// A journal file of `runs` runs in today's form, each at its own time.
function bigFile(runs, pad = 0) {
  const header = 'Дата;Время;Ученик;Компьютер;' + Array.from({ length: 20 }, (_, i) => `День ${i + 1}`).join(';');
  const lines = [header];
  for (let i = 0; i < runs; ++i) {
    const s = i % 86400;
    const time = [s / 3600, (s / 60) % 60, s % 60].map((v) => String(Math.floor(v)).padStart(2, '0')).join(':');
    lines.push(`2026-09-${String(1 + Math.floor(i / 86400)).padStart(2, '0')};${time};ученик ${i % 30}${' '.repeat(pad)};к-${i % 30};` +
               Array.from({ length: 20 }, (_, k) => 3 + k * 2 + (i % 7)).join(';'));
  }
  return '\ufeff' + lines.join('\r\n') + '\r\n';
}

async function timedMerge(text, name) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  await page.goto(pageUrl());
  await page.waitForFunction(() => window.poplab && window.poplab.journal);
  await page.evaluate(() => window.poplab.journal.csv('daphnia'));
  const result = await page.evaluate(([given, fileName]) => new Promise((resolve) => {
    const journal = window.poplab.journal;
    const longest = [];
    const observer = new PerformanceObserver((list) => { list.getEntries().forEach((e) => longest.push(e.duration)); });
    observer.observe({ entryTypes: ['longtask'] });
    const file = new File([given], fileName, { type: 'text/csv' });
    const start = performance.now();
    let merged = 0;
    journal.onChart = () => {
      setTimeout(() => {
        observer.disconnect();
        resolve({ ms: performance.now() - start, merged, longest: Math.max(0, ...longest), runs: journal.rows.daphnia.length,
                  lines: journal.lines.map((l) => l.text) });
      }, 200);
    };
    journal.merge([file]).then(() => {
      merged = performance.now() - start;
      if (!journal.rows.daphnia.length) journal.onChart();
    });
  }), [text, name]);
  await context.close();
  return result;
}

for (const [what, text] of [['one file of 20,000 runs', bigFile(20000)], ['one file of 50 MB', bigFile(460000, 8)]]) {
  const r = await timedMerge(text, 'class.csv');
  console.log(`${what} (${(text.length / 1048576).toFixed(1)} M characters): ${r.runs} runs kept; merged in ${r.merged.toFixed(0)} ms, ` +
              `drawn by ${r.ms.toFixed(0)} ms; the page held at most ${r.longest.toFixed(0)} ms at a time ` +
              `(the browser's long tasks); said: ${r.lines.join(' / ')}`);
}
await browser.close();
