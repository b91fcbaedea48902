// The lesson's journal in the real poplab.html in headless Chromium, from file://: two runs of
// fleapop kept with the headless host's counts, a reload that keeps them, the section's chart
// and table, the desktop's CSV downloaded, files merged (an overlap once, a file that is no
// journal refused), keys that stay the programs', tabs that share one journal, storage refused.
//   POPLAB_PAGE=build/web/poplab.html POPLAB_EXPECTED=build/test/tests/page_expected \
//   POPLAB_JOURNAL_EXPECTED=build/test/tests/journal_expected node --test tests/web/journal_test.mjs
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { after, before, test } from 'node:test';

import { CLOCK, expectedScreens, launch, pageUrl, waitForScreen } from './PageDriver.mjs';

let browser, expected;

before(async () => {
  expected = expectedScreens();
  browser = await launch();
});
after(async () => { await browser.close(); });

function journalExpected(args, input) {
  return execFileSync(process.env.POPLAB_JOURNAL_EXPECTED, args, { input: input || '' });
}

async function openLab(context) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('request', (r) => { if (!r.url().startsWith('file:') && !r.url().startsWith('data:') && !r.url().startsWith('blob:')) errors.push('fetched ' + r.url()); });
  await page.goto(pageUrl());
  return { page, errors };
}

const rowsOf = (page, kind) => page.evaluate((k) => window.poplab.journal.rows[k].slice(), kind);
const countsOf = (row) => row.split(';').slice(2).join(';');

async function waitFor(page, predicate, arg, what, timeout = 30000) {
  try {
    await page.waitForFunction(predicate, arg, { timeout, polling: 100 });
  } catch (e) {
    throw new Error(`${what}: ${e.message}`);
  }
}

// What the section shows a person: its parts, their headings, charts and tables.
function section(page) {
  return page.evaluate(() => {
    const parts = [...document.querySelectorAll('#journal .part')].map((p) => ({
      kind: p.dataset.kind,
      heading: p.querySelector('h3').textContent,
      runLines: ((p.querySelector('.chart svg #each') || { getAttribute: () => '' }).getAttribute('d') || '').split('M').length - 1,
      mean: !!p.querySelector('.chart svg #mean'),
      subtitle: (p.querySelector('.chart svg #runs') || {}).textContent,
      tableRows: [...p.querySelectorAll('.table tbody tr')].map((tr) => [...tr.children].filter((c) => !c.classList.contains('actions')).map((c) => c.textContent)),
    }));
    const lines = [...document.querySelectorAll('#journal p')].map((p) => p.textContent);
    return { parts, lines, buttons: [...document.querySelectorAll('#journal button')].map((b) => b.textContent) };
  });
}

function clickButton(page, text) {
  return page.locator('#journal button', { hasText: text }).first().click();
}

test('two runs kept, a reload, the chart and table, the CSV, merging files, clearing', async () => {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1024, height: 800 } });
  const { page, errors } = await openLab(context);
  const runs = journalExpected(['runs', String(CLOCK)]).toString().trim().split('\n');
  assert.equal(runs.length, 2);

  // An empty journal: the section says what it will hold and offers to add files.
  await waitForScreen(page, expected.launcher, 5, 'the launcher');
  let shown = await section(page);
  assert.deepEqual(shown.parts, []);
  assert.deepEqual(shown.buttons, ['Добавить из файлов…']);

  // fleapop: the title, the memo, then two runs, each pause cut short by Shift.
  await page.keyboard.press('2');
  await waitForScreen(page, expected['fleapop-title'], 5, "fleapop's title");
  await page.keyboard.press(' ');
  await waitForScreen(page, expected['fleapop-memo'], 90, 'the memo');
  await page.keyboard.press('a');
  await page.keyboard.press(' ');
  for (let i = 0; i < 25; ++i) await page.keyboard.press('Shift');
  await waitForScreen(page, expected['fleapop-chart'], 30, 'the first chart');
  await waitFor(page, () => window.poplab.journal.rows.daphnia.length === 1, null, 'the first run kept');
  await page.keyboard.press('x');
  await page.keyboard.press(' ');
  for (let i = 0; i < 25; ++i) await page.keyboard.press('Shift');
  await waitFor(page, () => window.poplab.journal.rows.daphnia.length === 2, null, 'the second run kept');
  let rows = await rowsOf(page, 'daphnia');
  // The counts the headless host's tables show for the same keys; today's date and time.
  assert.deepEqual(rows.map(countsOf), runs);
  const today = new Date();
  const two = (n) => String(n).padStart(2, '0');
  assert.match(rows[0], new RegExp(`^${two(today.getDate())}\\.${two(today.getMonth() + 1)}\\.${today.getFullYear()};[0-2][0-9]:[0-5][0-9]:[0-5][0-9];`));
  assert.deepEqual(await rowsOf(page, 'microbes'), []);

  // A reload, as the next lesson: the section shows both runs, drawn and listed with their mean.
  await page.reload();
  await waitForScreen(page, expected.launcher, 5, 'the launcher after the reload');
  await waitFor(page, () => document.querySelectorAll('#journal .chart svg').length === 1, null, 'the chart');
  shown = await section(page);
  assert.equal(shown.parts.length, 1);
  const part = shown.parts[0];
  assert.equal(part.kind, 'daphnia');
  assert.equal(part.heading, 'Дафнии (20 суток): опытов 2');
  assert.equal(part.runLines, 2);
  assert.ok(part.mean);
  assert.match(part.subtitle, /^модельный эксперимент, 2 опыта, /);
  assert.equal(part.tableRows.length, 3);
  assert.deepEqual(part.tableRows[0].slice(3), runs[0].split(';'));
  assert.deepEqual(part.tableRows[1].slice(3), runs[1].split(';'));
  const a = runs[0].split(';').map(Number), b = runs[1].split(';').map(Number);
  assert.equal(part.tableRows[2][0], 'Среднее');
  assert.deepEqual(part.tableRows[2].slice(3), a.map((x, i) => ((x + b[i]) / 2).toFixed(1).replace('.', ',')));
  assert.deepEqual(shown.buttons, ['Добавить из файлов…', 'Печать', 'Очистить журнал', 'Скачать CSV',
                                   'Скачать график (SVG)', 'Скачать график (PNG)', 'График во весь экран',
                                   'Очистить «Дафнии»', 'Удалить', 'Удалить']);

  // "Скачать CSV": byte for byte the desktop's file of these rows.
  const [file] = await Promise.all([page.waitForEvent('download'), clickButton(page, 'Скачать CSV')]);
  assert.equal(file.suggestedFilename(), 'Дафнии.csv');
  const csv = fs.readFileSync(await file.path());
  assert.deepEqual(csv, journalExpected(['csv', 'daphnia'], rows.join('\n') + '\n'));
  // A button clicked keeps no focus: the next space bar is the program's.
  assert.equal(await page.evaluate(() => document.activeElement === document.body), true);

  // "Добавить из файлов…": a key typed while the dialog is open still reaches the program.
  await page.keyboard.press('2');
  await waitForScreen(page, expected['fleapop-title'], 5, "fleapop's title again");
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), clickButton(page, 'Добавить из файлов…')]);
  await page.keyboard.press(' ');
  await waitForScreen(page, expected['fleapop-memo'], 90, 'the memo, started by a key typed during the dialog');
  // Two pupils' files that share a run, one with Windows line ends and one as a spreadsheet
  // left it, and a file that is no journal, with markup and a formula in it.
  const header = 'Дата;Время;' + Array.from({ length: 20 }, (_, i) => `День ${i + 1}`).join(';');
  const run = (minute, base) => `01.09.2026;10:${two(minute)}:00;` + Array.from({ length: 20 }, (_, i) => base + i).join(';');
  const pupil1 = '\ufeff' + header + '\r\n' + run(1, 5) + '\r\n' + run(2, 6) + '\r\n';
  const pupil2 = header + ';Заметки\n' + run(2, 6) + ';Петя\n' + run(3, 7) + ';\n' + rows[0] + '\n';
  const notJournal = 'Имя;Оценка\n<img src=x onerror="window.injected=1">;=HYPERLINK("http://example.com")\n';
  await chooser.setFiles([
    { name: 'ученик1.csv', mimeType: 'text/csv', buffer: Buffer.from(pupil1) },
    { name: 'ученик2.csv', mimeType: 'text/csv', buffer: Buffer.from(pupil2) },
    { name: 'оценки.csv', mimeType: 'text/csv', buffer: Buffer.from(notJournal) },
  ]);
  await waitFor(page, () => window.poplab.journal.rows.daphnia.length === 5, null, 'the union of the files');
  rows = await rowsOf(page, 'daphnia');
  assert.deepEqual(rows.slice(2), [run(1, 5), run(2, 6), run(3, 7)]);
  await waitFor(page, () => ((document.querySelector('#journal .chart svg #each') || { getAttribute: () => '' }).getAttribute('d') || '').split('M').length - 1 === 5, null, 'the chart of five');
  shown = await section(page);
  assert.ok(shown.lines.includes('Добавлено опытов: 3, уже были в журнале: 2 (файлов: 2).'), shown.lines.join('\n'));
  assert.ok(shown.lines.includes('«оценки.csv»: это не журнал опытов; журнал не изменён.'), shown.lines.join('\n'));
  assert.equal(await page.evaluate(() => window.injected === undefined && !document.querySelector('#journal img')), true);
  assert.equal(await page.evaluate(() => document.activeElement === document.body), true);

  // "Очистить журнал" asks first; "Отмена" keeps everything.
  await clickButton(page, 'Очистить журнал');
  assert.ok((await section(page)).buttons.includes('Да, очистить'));
  await clickButton(page, 'Отмена');
  assert.equal((await rowsOf(page, 'daphnia')).length, 5);
  await clickButton(page, 'Очистить журнал');
  await clickButton(page, 'Да, очистить');
  assert.deepEqual(await rowsOf(page, 'daphnia'), []);
  await page.reload();
  await waitForScreen(page, expected.launcher, 5, 'the launcher after clearing');
  assert.deepEqual((await section(page)).parts, []);
  assert.deepEqual(errors, []);
  await context.close();
});

test('tabs of the page share one journal and lose no run to each other', async () => {
  const context = await browser.newContext();
  const { page: one } = await openLab(context);
  const { page: other } = await openLab(context);
  const row = (k) => `23.12.2026;10:00:${String(k).padStart(2, '0')};` + Array(20).fill(k + 5).join(';');
  // Both keep runs at the same moment, as two pupils' programs would.
  await Promise.all([
    one.evaluate((rs) => rs.forEach((r) => window.poplab.journal.keep('daphnia', r)), [row(1), row(3), row(5)]),
    other.evaluate((rs) => rs.forEach((r) => window.poplab.journal.keep('daphnia', r)), [row(2), row(4), row(6)]),
  ]);
  const all = [1, 2, 3, 4, 5, 6].map(row).sort();
  for (const tab of [one, other])
    await waitFor(tab, (n) => window.poplab.journal.rows.daphnia.length === n, 6, 'every run in every tab', 5000);
  for (const tab of [one, other]) assert.deepEqual((await rowsOf(tab, 'daphnia')).sort(), all);
  // A clear in one tab is a clear in the other; a run kept afterwards in either stays.
  await one.evaluate(() => window.poplab.journal.clear());
  await waitFor(other, () => window.poplab.journal.rows.daphnia.length === 0, null, 'the clear seen', 5000);
  await other.evaluate((r) => window.poplab.journal.keep('microbes', r), row(7));
  await waitFor(one, () => window.poplab.journal.rows.microbes.length === 1, null, 'the new run seen', 5000);
  const { page: third } = await openLab(context);
  assert.deepEqual(await rowsOf(third, 'microbes'), [row(7)]);
  assert.deepEqual(await rowsOf(third, 'daphnia'), []);
  await context.close();
});

test('where the browser refuses storage the journal lives as long as the page and says so', async () => {
  const context = await browser.newContext();
  // As a browser with site data blocked does: any use of localStorage throws.
  await context.addInitScript(() => {
    Object.defineProperty(window, 'localStorage', {
      get() { throw new DOMException('The operation is insecure.', 'SecurityError'); },
    });
  });
  const { page, errors } = await openLab(context);
  await waitForScreen(page, expected.launcher, 5, 'the launcher');
  await page.evaluate(() => window.poplab.journal.keep('microbes', '23.12.2026;10:00:01;' + Array(20).fill(30).join(';')));
  await waitFor(page, () => document.querySelectorAll('#journal .chart svg').length === 1, null, 'the chart');
  const shown = await section(page);
  assert.ok(shown.lines.some((l) => l.startsWith('Браузер не даёт сохранять данные: журнал хранится, только пока открыта эта страница.')));
  assert.equal(shown.parts.length, 1);
  assert.equal(shown.parts[0].heading, 'Бактерии (20 часов): опытов 1');
  assert.deepEqual(errors, []);
  await context.close();
});
