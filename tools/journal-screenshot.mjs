// The README's picture of the journal: a class's CSV files (made by the real programs with
// classjournal) merged into poplab.html in headless Chromium, the section as a teacher sees it.
//   POPLAB_PAGE=build/web/poplab.html node tools/journal-screenshot.mjs CLASS_DIR OUT.png [PRINT.png BOARD.png]
import fs from 'node:fs';
import path from 'node:path';

import { launch, pageUrl } from '../tests/web/PageDriver.mjs';

const [dir, out] = process.argv.slice(2);
const files = fs.readdirSync(dir).sort().map((name) => ({ name, text: fs.readFileSync(path.join(dir, name), 'utf8') }));
const browser = await launch();
const page = await browser.newPage({ viewport: { width: 1100, height: 800 } });
await page.goto(pageUrl());
await page.waitForFunction(() => window.poplab && window.poplab.journal);
await page.evaluate((given) => new Promise((resolve) => {
  const drawn = new Set();
  window.poplab.journal.onChart = (kind) => { drawn.add(kind); if (drawn.size === 2) resolve(); };
  window.poplab.journal.merge(given.map((f) => new File([f.text], f.name, { type: 'text/csv' })));
}), files);
await page.evaluate(() => document.getElementById('journal').scrollIntoView());
await page.waitForTimeout(300);
const box = await page.evaluate(() => {
  const section = document.getElementById('journal').getBoundingClientRect();
  const part = document.querySelector('#journal .part[data-kind="daphnia"]').getBoundingClientRect();
  return { x: section.x, y: section.y, width: section.width, height: part.bottom - section.y + 16 };
});
await page.setViewportSize({ width: 1100, height: Math.ceil(box.height) + 40 });
await page.evaluate(() => document.getElementById('journal').scrollIntoView());
await page.screenshot({ path: out, clip: { x: 0, y: 0, width: 1100, height: Math.ceil(box.height) } });

// With two more names: the first printed sheet (Chromium's PDF, drawn by pdftoppm) and the
// board view at a projector's 1024x768.
const [printOut, boardOut] = process.argv.slice(4);
if (printOut) {
  const { execFileSync } = await import('node:child_process');
  const os = await import('node:os');
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'poplab-print-'));
  fs.writeFileSync(path.join(tmp, 'journal.pdf'), await page.pdf({ preferCSSPageSize: true }));
  execFileSync('pdftoppm', ['-png', '-r', '100', '-f', '1', '-l', '1', '-singlefile', path.join(tmp, 'journal.pdf'),
                            path.join(tmp, 'sheet')]);
  fs.copyFileSync(path.join(tmp, 'sheet.png'), printOut);
  fs.rmSync(tmp, { recursive: true });
}
if (boardOut) {
  await page.setViewportSize({ width: 1024, height: 768 });
  await page.click('#journal .part[data-kind="daphnia"] button[data-action="board"]');
  await page.waitForSelector('#board svg');
  await page.waitForTimeout(300);
  await page.screenshot({ path: boardOut });
}
await browser.close();
