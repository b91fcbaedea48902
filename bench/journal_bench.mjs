// The page's journal at a class's scale, in headless Chromium: merging the CSV files of a class
// (30 pupils, 10 runs of each experiment: 600 runs in 60 files) and drawing both parts, charts
// and tables; then 10,000 runs. The files are made by the real programs (classjournal).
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
await browser.close();
