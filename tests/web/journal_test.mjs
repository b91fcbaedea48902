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

import os from 'node:os';
import path from 'node:path';

import {
  CLOCK, decodePng, differingPixels, expectedScreens, framebuffer, launch, pageUrl, waitForScreen,
} from './PageDriver.mjs';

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
  // The journal is set up once the program's first picture is shown.
  await page.waitForFunction(() => !!(window.poplab && window.poplab.journal), null, { timeout: 30000, polling: 50 });
  return { page, errors };
}

const rowsOf = (page, kind) => page.evaluate((k) => window.poplab.journal.rows[k].slice(), kind);
const countsOf = (row) => row.split(';').slice(-20).join(';');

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
      runLines: ((p.querySelector('.chart svg [data-part="each"]') || { getAttribute: () => '' }).getAttribute('d') || '').split('M').length - 1,
      mean: !!p.querySelector('.chart svg [data-part="mean"]'),
      subtitle: (p.querySelector('.chart svg [data-part="runs"]') || {}).textContent,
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

  // The pupil names herself; Enter gives the keys back to the program.
  await page.locator('#journal-pupil').fill('Иванова Маша');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => document.activeElement === document.getElementById("picture")), true);
  assert.equal(await page.inputValue('#bar-pupil'), 'Иванова Маша');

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
  // Said where the pupil looks, under the picture.
  assert.equal(await page.evaluate(() => document.getElementById('status').textContent), 'опыт записан в журнал: Дафнии, опыт 2');
  let rows = await rowsOf(page, 'daphnia');
  // The counts the headless host's tables show for the same keys; today's date and time.
  assert.deepEqual(rows.map(countsOf), runs);
  const today = new Date();
  const two = (n) => String(n).padStart(2, '0');
  assert.match(rows[0], new RegExp(`^${today.getFullYear()}-${two(today.getMonth() + 1)}-${two(today.getDate())};[0-2][0-9]:[0-5][0-9]:[0-5][0-9];Иванова Маша;браузер \\d{4};`));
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
  assert.deepEqual(part.tableRows[0].slice(5), runs[0].split(';'));
  assert.deepEqual(part.tableRows[1].slice(5), runs[1].split(';'));
  // The date the Russian way, the pupil and the computer.
  assert.deepEqual(part.tableRows[0].slice(1, 3).concat(part.tableRows[0][3]),
                   [`${two(today.getDate())}.${two(today.getMonth() + 1)}.${today.getFullYear()}`, rows[0].split(';')[1], 'Иванова Маша']);
  assert.match(part.tableRows[0][4], /^браузер \d{4}$/);
  const a = runs[0].split(';').map(Number), b = runs[1].split(';').map(Number);
  assert.equal(part.tableRows[2][0], 'Среднее');
  assert.deepEqual(part.tableRows[2].slice(5), a.map((x, i) => ((x + b[i]) / 2).toFixed(1).replace('.', ',')));
  assert.deepEqual(shown.buttons, ['Добавить из файлов…', 'Печать', 'Очистить журнал', 'Переименовать', 'Скачать CSV',
                                   'Скачать график (SVG)', 'Скачать график (PNG)', 'График во весь экран',
                                   'Очистить «Дафнии»', 'Удалить', 'Удалить']);

  // "Скачать CSV": byte for byte the desktop's file of these rows.
  const [file] = await Promise.all([page.waitForEvent('download'), clickButton(page, 'Скачать CSV')]);
  assert.equal(file.suggestedFilename(), 'Дафнии.csv');
  const csv = fs.readFileSync(await file.path());
  assert.deepEqual(csv, journalExpected(['csv', 'daphnia'], rows.join('\n') + '\n'));
  // A button clicked keeps no focus: the next space bar is the program's.
  assert.equal(await page.evaluate(() => document.activeElement === document.getElementById('picture')), true);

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
  // One file of before the names, one of today's form with a column added.
  const named = (minute, base) => `2026-09-01;10:${two(minute)}:00;без имени;;` + Array.from({ length: 20 }, (_, i) => base + i).join(';');
  const pupil1 = '\ufeff' + header + '\r\n' + run(1, 5) + '\r\n' + run(2, 6) + '\r\n';
  const header2 = 'Дата;Время;Ученик;Компьютер;' + Array.from({ length: 20 }, (_, i) => `День ${i + 1}`).join(';');
  const pupil2 = header2 + ';Заметки\n' + named(2, 6) + ';Петя\n' + named(3, 7) + ';\n' + rows[0] + '\n';
  const notJournal = 'Имя;Оценка\n<img src=x onerror="window.injected=1">;=HYPERLINK("http://example.com")\n';
  await chooser.setFiles([
    { name: 'ученик1.csv', mimeType: 'text/csv', buffer: Buffer.from(pupil1) },
    { name: 'ученик2.csv', mimeType: 'text/csv', buffer: Buffer.from(pupil2) },
    { name: 'оценки.csv', mimeType: 'text/csv', buffer: Buffer.from(notJournal) },
  ]);
  await waitFor(page, () => window.poplab.journal.rows.daphnia.length === 5, null, 'the union of the files');
  rows = await rowsOf(page, 'daphnia');
  assert.deepEqual(rows.slice(2), [named(1, 5), named(2, 6), named(3, 7)]);
  // Two lessons now: the newest shown by default, every run when asked.
  const linesDrawn = () => ((document.querySelector('#journal .chart svg [data-part="each"]') || { getAttribute: () => '' }).getAttribute('d') || '').split('M').length - 1;
  await waitFor(page, (f) => new Function(`return (${f})()`)() === 2, linesDrawn.toString(), "the newest lesson's chart");
  assert.equal(await page.inputValue('#lesson-daphnia'), rows[0].slice(0, 10));
  await page.selectOption('#lesson-daphnia', '');
  await waitFor(page, (f) => new Function(`return (${f})()`)() === 5, linesDrawn.toString(), 'the chart of five');
  shown = await section(page);
  assert.ok(shown.lines.includes('Добавлено опытов: 3, уже были в журнале: 2 (файлов: 2).'), shown.lines.join('\n'));
  assert.ok(shown.lines.some((l) => /^«оценки\.csv»: это не журнал опытов \(строка \d+: .+\); журнал не изменён\.$/.test(l)), shown.lines.join('\n'));
  assert.equal(await page.evaluate(() => window.injected === undefined && !document.querySelector('#journal img')), true);
  assert.equal(await page.evaluate(() => document.activeElement === document.getElementById('picture')), true);

  // "Очистить журнал" asks first; "Отмена" keeps everything.
  await clickButton(page, 'Очистить журнал');
  assert.ok((await section(page)).buttons.includes('Да, очистить'));
  assert.equal(await page.locator('#journal .confirm > span').first().textContent(), 'Удалить из журнала все опыты (5)?');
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
  const row = (k) => `2026-12-23;10:00:${String(k).padStart(2, '0')};без имени;;` + Array(20).fill(k + 5).join(';');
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

const two = (n) => String(n).padStart(2, '0');
// A run of `date` ("23.12.2026") at 10:mm:00 whose counts grow by `step` a sample, as the
// journal keeps it.
const runRow = (date, minute, step, who = 'без имени;') =>
  `${date.split('.').reverse().join('-')};10:${two(minute)}:00;${who};` + Array.from({ length: 20 }, (_, i) => step * (i + 1)).join(';');

async function withRuns(page, runs) {
  await page.evaluate((all) => all.forEach(([k, r]) => window.poplab.journal.keep(k, r)), runs);
  const kinds = new Set(runs.map(([k]) => k)).size;
  await waitFor(page, (n) => document.querySelectorAll('#journal .chart svg').length === n, kinds, 'the charts');
}

const partButton = (page, kind, action) => page.locator(`#journal .part[data-kind="${kind}"] button[data-action="${action}"]`);

function pdfPages(pdf) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'poplab-print-'));
  const file = path.join(dir, 'journal.pdf');
  fs.writeFileSync(file, pdf);
  const info = execFileSync('pdfinfo', [file]).toString();
  const text = execFileSync('pdftotext', ['-layout', file, '-']).toString();
  fs.rmSync(dir, { recursive: true });
  return { info, pages: text.split('\f').filter((p, i, all) => i < all.length - 1 || p.trim()) };
}

// The WCAG contrast of two colours "#rrggbb" or "rgb(r, g, b)".
function contrast(a, b) {
  const channels = (c) => (c.startsWith('#') ? [1, 3, 5].map((i) => parseInt(c.slice(i, i + 2), 16)) : c.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number));
  const luminance = (rgb) => {
    const [r, g, bl] = rgb.map((v) => { const s = v / 255; return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4; });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [la, lb] = [luminance(channels(a)), luminance(channels(b))].sort((x, y) => y - x);
  return (la + 0.05) / (lb + 0.05);
}

test('corrections: a run deleted from its row and put back, one experiment cleared, all cleared', async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const { page, errors } = await openLab(context);
  await waitForScreen(page, expected.launcher, 5, 'the launcher');
  const daphnia = [runRow('23.12.2026', 1, 3), runRow('23.12.2026', 2, 4), runRow('23.12.2026', 3, 5)];
  const microbes = [runRow('24.12.2026', 4, 6), runRow('24.12.2026', 5, 7)];
  await withRuns(page, [...daphnia.map((r) => ['daphnia', r]), ...microbes.map((r) => ['microbes', r])]);

  // The second run's own button: gone from the journal, the chart and the table; said, with a
  // way back; the program keeps the keys.
  await page.locator('#journal .part[data-kind="daphnia"] .table button[data-run="1"]').click();
  assert.deepEqual(await rowsOf(page, 'daphnia'), [daphnia[0], daphnia[2]]);
  await waitFor(page, () => document.querySelector('#journal .part[data-kind="daphnia"] h3').textContent.endsWith('опытов 2'), null, 'the part redrawn');
  assert.equal(await page.locator('#journal .part[data-kind="daphnia"] .undo').textContent(),
               'Опыт № 2 (23.12.2026 10:02:00) удалён. Вернуть');
  assert.equal(await page.evaluate(() => document.activeElement === document.getElementById("picture")), true);
  await partButton(page, 'daphnia', 'undo').click();
  assert.deepEqual(await rowsOf(page, 'daphnia'), daphnia);
  assert.equal(await page.locator('#journal .undo').count(), 0);
  // Deleted for good: a reload does not bring it back.
  await page.locator('#journal .part[data-kind="daphnia"] .table button[data-run="0"]').click();
  await page.reload();
  await waitFor(page, () => document.querySelectorAll('#journal .chart svg').length === 2, null, 'the charts after the reload');
  assert.deepEqual(await rowsOf(page, 'daphnia'), [daphnia[1], daphnia[2]]);

  // One experiment cleared, after a question naming it and its runs; the other stays.
  await partButton(page, 'microbes', 'clear').click();
  assert.equal(await page.locator('#journal .part[data-kind="microbes"] .confirm > span').textContent(), 'Удалить все опыты «Бактерии» (2)?');
  await page.locator('#journal .part[data-kind="microbes"] button[data-action="yes"]').click();
  assert.deepEqual(await rowsOf(page, 'microbes'), []);
  assert.deepEqual(await rowsOf(page, 'daphnia'), [daphnia[1], daphnia[2]]);
  assert.deepEqual((await section(page)).parts.map((p) => p.kind), ['daphnia']);

  // All cleared: the question says how many runs go.
  await page.locator('#journal button[data-action="clear-all"]').click();
  assert.equal(await page.locator('#journal .confirm > span').textContent(), 'Удалить из журнала все опыты (2)?');
  await page.locator('#journal button[data-action="yes"]').click();
  assert.deepEqual(await rowsOf(page, 'daphnia'), []);
  assert.deepEqual(errors, []);
  await context.close();
});

test('printed: the journal only, one A4 landscape sheet an experiment with its chart and notebook table', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const { page, errors } = await openLab(context);
  await waitForScreen(page, expected.launcher, 5, 'the launcher');
  // A class's 300 runs of one experiment in two lessons, and a few of the other.
  const many = Array.from({ length: 300 }, (_, i) => ['daphnia', `${i % 2 ? '27' : '28'}.11.2026;${two(8 + (i % 10))}:${two(i % 60)}:${two(i % 59)};` +
    Array.from({ length: 20 }, (__, s) => (s + 1) * (3 + (i % 7))).join(';')]);
  await withRuns(page, [...many, ['microbes', runRow('24.12.2026', 4, 6)], ['microbes', runRow('24.12.2026', 5, 7)]]);
  assert.equal((await rowsOf(page, 'daphnia')).length, 300);
  assert.equal(await page.locator('#journal button[data-action="print"]').textContent(), 'Печать');

  const { info, pages } = pdfPages(await page.pdf({ preferCSSPageSize: true }));
  assert.match(info, /Pages:\s+2\n/);
  assert.match(info, /Page size:\s+841\.\d+ x 59[45]\.\d+ pts \(A4\)/);
  // The newest lesson by default.
  const sheets = [['Дафнии (20 суток), урок 28.11.2026: опытов 150', 'Рост численности популяции дафний',
                   'урок 28.11.2026: 150 опытов; в журнале всего 300', 'сутки'],
                  ['Бактерии (20 часов): опытов 2', 'Рост численности популяции бактерий', '2 опыта', 'час']];
  sheets.forEach(([heading, title, runs, unit], i) => {
    const sheet = pages[i];
    for (const text of [heading, title, runs, unit, 'время', 'от наименьшего до наибольшего'])
      assert.ok(sheet.includes(text), `sheet ${i + 1} has «${text}»:\n${sheet}`);
    // The notebook's table: each of the 20 samples' mean, lowest and highest.
    assert.match(sheet, /среднее(\s+\d+(,\d)?){20}\s*\n/, sheet);
    assert.match(sheet, /наименьшее(\s+\d+){20}\s*\n/, sheet);
    assert.match(sheet, /наибольшее(\s+\d+){20}\s*\n/, sheet);
    // Nothing of the programs' picture, the bar or the runs' long table.
    for (const text of ['Снимок экрана', 'Экранные клавиши', 'Скачать', 'Удалить', 'Добавить из файлов'])
      assert.ok(!sheet.includes(text), `sheet ${i + 1} has no «${text}»`);
  });
  // The notebook table's figures for the microbes: the two runs' mean, lowest and highest.
  assert.match(pages[1], /среднее.*\s130\s*\n/);
  assert.match(pages[1], /наименьшее.*\s120\s*\n/);
  assert.match(pages[1], /наибольшее.*\s140\s*\n/);
  assert.deepEqual(errors, []);
  await context.close();
});

test("the chart's files and the board: SVG, PNG, and alone on the screen, large and in contrast", async () => {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1024, height: 768 } });
  const { page, errors } = await openLab(context);
  await waitForScreen(page, expected.launcher, 5, 'the launcher');
  await withRuns(page, [1, 2, 3, 4].map((m) => ['daphnia', runRow('23.12.2026', m, 2 + m)]));

  const [svgFile] = await Promise.all([page.waitForEvent('download'), partButton(page, 'daphnia', 'svg').click()]);
  assert.equal(svgFile.suggestedFilename(), 'Дафнии.svg');
  const svg = fs.readFileSync(await svgFile.path(), 'utf8');
  const drawn = await page.evaluate(() => window.poplab.journal.chart('daphnia'));
  assert.equal(svg, drawn);
  const [pngFile] = await Promise.all([page.waitForEvent('download'), partButton(page, 'daphnia', 'png').click()]);
  assert.equal(pngFile.suggestedFilename(), 'Дафнии.png');
  const png = decodePng(fs.readFileSync(await pngFile.path()));
  assert.deepEqual([png.width, png.height], [2200, 1508]);
  // The picture of the chart: white paper, the mean's red drawn.
  let white = 0, red = 0;
  for (let i = 0; i < png.rgb.length; i += 3) {
    const [r, g, b] = [png.rgb[i], png.rgb[i + 1], png.rgb[i + 2]];
    if (r === 255 && g === 255 && b === 255) ++white;
    if (r > 150 && g < 60 && b < 80) ++red;
  }
  assert.ok(white > png.width * png.height / 2 && red > 2000, `white ${white}, red ${red}`);

  // The board at 1024x768: the chart alone, the keys held from the program.
  await partButton(page, 'daphnia', 'board').click();
  await waitFor(page, () => !!document.querySelector('#board svg'), null, 'the board');
  const board = await page.evaluate(() => {
    const root = document.querySelector('#board svg');
    const scale = root.getScreenCTM().a;
    const sizes = [...root.querySelectorAll('text.count, text.sample')].map((t) => parseFloat(getComputedStyle(t).fontSize) * scale);
    const boxes = [...root.querySelectorAll('text.count, text.sample')].map((t) => t.getBoundingClientRect());
    const style = (sel) => getComputedStyle(root.querySelector(sel));
    const ids = [...document.querySelectorAll('[id]')].map((e) => e.id);
    const r = document.getElementById('board').getBoundingClientRect();
    return {
      height: innerHeight, width: innerWidth, board: [r.width, r.height], smallest: Math.min(...sizes),
      inView: boxes.every((b) => b.left >= 0 && b.right <= innerWidth && b.top >= 0 && b.bottom <= innerHeight),
      range: style('[data-part="range"]').fill, each: [style('[data-part="each"]').stroke, style('[data-part="each"]').strokeOpacity],
      mean: style('[data-part="mean"]').stroke, background: getComputedStyle(document.getElementById('board')).backgroundColor,
      board_: window.poplab.board,
      // Every copy of the chart (the section's, the board's) with ids of its own, its marks
      // pointing into itself.
      twice: ids.filter((id, i) => ids.indexOf(id) !== i),
      elsewhere: [...document.querySelectorAll('svg *')].flatMap((e) => [...e.attributes].flatMap((a) =>
        [...a.value.matchAll(/url\(#([^)]+)\)/g)].map((m) => m[1]).filter((id) => !e.closest('svg').querySelector('#' + CSS.escape(id))))),
      marked: [...document.querySelectorAll('svg [marker-mid]')].length,
    };
  });
  assert.deepEqual(board.board, [1024, 768]);
  // Digits are about 0.73 of their font's size in DejaVu Sans and Arial: at least 1/40 of the height.
  assert.ok(board.smallest * 0.73 >= board.height / 40, JSON.stringify(board));
  assert.ok(board.inView, 'every axis number on the screen');
  assert.equal(board.each[1], '1');
  for (const colour of [board.range, board.each[0], board.mean])
    assert.ok(contrast(colour, board.background) >= 3, `${colour} on ${board.background}: ${contrast(colour, board.background)}`);
  assert.equal(board.board_, true);
  assert.deepEqual([board.twice, board.elsewhere], [[], []]);
  assert.ok(board.marked >= 2, 'the section and the board draw the runs with marks');
  // A key while the board is shown is not the program's; Escape closes it.
  const before = await page.evaluate(() => window.poplab.program);
  await page.keyboard.press('2');
  await page.keyboard.press('Escape');
  await waitFor(page, () => !document.getElementById('board'), null, 'the board closed');
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.poplab.program), before);
  assert.equal(differingPixels(await framebuffer(page), expected.launcher), 0);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a touch screen: the end panel takes no tap for its first half second; upright, the room under the keys shows the chart', async () => {
  const context = await browser.newContext({ viewport: { width: 820, height: 1180 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
  const { page, errors } = await openLab(context);
  await waitForScreen(page, expected.launcher, 5, 'the launcher');
  await withRuns(page, [['daphnia', runRow('23.12.2026', 1, 3)], ['microbes', runRow('24.12.2026', 2, 5)]]);
  await waitFor(page, () => !!document.querySelector('#glance svg'), null, 'the chart under the keys');
  const room = await page.evaluate(() => {
    const box = (id) => document.getElementById(id).getBoundingClientRect();
    return { keys: box('keys'), glance: box('glance'), bar: box('bar'), kind: document.getElementById('glance').dataset.kind };
  });
  assert.equal(room.kind, 'microbes');  // the newest run's
  assert.ok(room.glance.top >= room.keys.bottom && room.glance.bottom <= room.bar.top && room.glance.height > 300, JSON.stringify(room));
  await page.tap('#glance');
  await waitFor(page, () => document.getElementById('journal').getBoundingClientRect().top < 10, null, 'the section in view');
  await page.evaluate(() => window.scrollTo(0, 0));

  // "0 — конец работы" tapped twice quickly: the second tap lands on "Начать сначала" and is not taken.
  await page.tap('#keys button:last-child');
  await waitFor(page, () => window.poplab.ended, null, 'the end');
  await page.tap('#again');
  assert.equal(await page.evaluate(() => window.poplab.ended), true);
  await page.waitForTimeout(600);
  await page.tap('#again');
  await waitForScreen(page, expected.launcher, 5, 'the launcher after starting again');
  assert.deepEqual(errors, []);
  await context.close();
});

test('names: a pupil at a computer renamed in every run, one pupil drawn bold, dates the Russian way', async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const { page, errors } = await openLab(context);
  await waitForScreen(page, expected.launcher, 5, 'the launcher');
  const runs = [runRow('24.12.2026', 1, 3, 'без имени;браузер 1'), runRow('24.12.2026', 2, 4, 'Петя;браузер 2'),
                runRow('24.12.2026', 3, 5, 'без имени;браузер 1'), runRow('24.12.2026', 4, 6, 'без имени;браузер 3')];
  await withRuns(page, runs.map((r) => ['daphnia', r]));

  // The unnamed runs of computer 1 are Маша's; computer 3's stay unnamed.
  const options = await page.evaluate(() => [...document.querySelectorAll('#rename-daphnia option')].map((o) => o.textContent));
  assert.deepEqual(options, ['Петя — браузер 2 (1)', 'без имени — браузер 1 (2)', 'без имени — браузер 3 (1)']);
  await page.selectOption('#rename-daphnia', 'без имени\nбраузер 1');
  await page.fill('#rename-to-daphnia', 'Маша; 7"А"');
  await page.click('#journal .part[data-kind="daphnia"] button[data-action="rename"]');
  await waitFor(page, () => window.poplab.journal.rows.daphnia.some((r) => r.includes('Маша')), null, 'the runs renamed');
  assert.deepEqual(await rowsOf(page, 'daphnia'), [
    runRow('24.12.2026', 1, 3, '"Маша; 7""А""";браузер 1'), runs[1], runRow('24.12.2026', 3, 5, '"Маша; 7""А""";браузер 1'), runs[3]]);
  await waitFor(page, () => document.querySelectorAll('#journal .part .table tbody tr').length === 5, null, 'the table');
  const table = await section(page);
  assert.deepEqual(table.parts[0].tableRows[0].slice(1, 5), ['24.12.2026', '10:01:00', 'Маша; 7"А"', 'браузер 1']);

  // Маша's runs bold over the class's, said in the legend.
  await page.selectOption('#bold-daphnia', 'Маша; 7"А"');
  await waitFor(page, () => !!document.querySelector('#journal .chart svg [data-part="pupil"]'), null, 'the bold runs');
  const bold = await page.evaluate(() => (document.querySelector('#journal .chart svg [data-part="pupil"]').getAttribute('d') || '').split('M').length - 1);
  assert.equal(bold, 2);
  assert.ok((await page.locator('#journal .chart svg').textContent()).includes('Маша; 7"А" (2 опыта)'));
  assert.deepEqual(errors, []);
  await context.close();
});
