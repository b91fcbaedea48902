// The page for a pupil with a screen reader or the keyboard alone, in Chromium: what the live
// region says (the headless host's text for the same keys), the picture's name, axe-core's checks
// at the launcher, during the memo, at a run's end and in the journal with runs, and the whole lab
// with the journal's controls driven by the keyboard alone.
//   POPLAB_PAGE=build/web/poplab.html POPLAB_EXPECTED=build/test/tests/page_expected node --test tests/web/a11y_test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { after, before, test } from 'node:test';

import { expectedScreens, framebuffer, differingPixels, launch, pageUrl, waitForScreen } from './PageDriver.mjs';

const AXE = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
// What the journal says of the first run kept, in the bar's words.
const RUN_KEPT = 'опыт записан в журнал: Дафнии, опыт 1';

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
  await page.goto(pageUrl());
  return { page, errors };
}

async function waitFor(page, predicate, arg, what, timeout = 30000) {
  try {
    await page.waitForFunction(predicate, arg, { timeout, polling: 100 });
  } catch (e) {
    throw new Error(`${what}: ${e.message}`);
  }
}

// What a screen reader is given: the picture's name and the live region's lines.
function said(page) {
  return page.evaluate(() => ({
    title: document.getElementById('picture').getAttribute('aria-label'),
    lines: [...document.querySelectorAll('#said p')].map((p) => p.textContent),
  }));
}

// axe-core over the whole page, every rule that applies; each violation with its nodes.
async function expectNoViolation(page, where) {
  if (!(await page.evaluate(() => !!window.axe))) await page.addScriptTag({ content: AXE });
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => `${v.impact} ${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
  assert.deepEqual(violations, [], where);
}

test('a screen reader hears each screen, the memo line by line, every sample and the run\'s end; axe finds nothing', async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const { page, errors } = await openLab(context);
  await waitForScreen(page, expected.launcher, 10, 'the launcher');
  assert.deepEqual(await said(page), expected.said.launcher);
  await expectNoViolation(page, 'at the launcher');

  await page.keyboard.press('2');
  await waitForScreen(page, expected['fleapop-title'], 10, "fleapop's title");
  await waitFor(page, () => document.querySelectorAll('#said p').length > 0, null, "the title's text");
  assert.deepEqual(await said(page), expected.said['fleapop-title']);
  await page.keyboard.press(' ');
  // Whole lines only, as each is finished: the region never holds a line cut short.
  const memo = expected.said['fleapop-memo'];
  await waitFor(page, (heading) => document.querySelectorAll('#said p').length >= 4 &&
    document.querySelector('#said p').textContent === heading, memo.lines[0], 'the memo under way', 60000);
  const partly = await said(page);
  assert.deepEqual(partly.lines, memo.lines.slice(0, partly.lines.length));
  await expectNoViolation(page, 'during the memo');
  await waitForScreen(page, expected['fleapop-memo'], 90, 'the memo');
  await waitFor(page, (n) => document.querySelectorAll('#said p').length === n, memo.lines.length, "the memo's last line");
  assert.deepEqual(await said(page), memo);

  // A run, each pause cut short by Shift: every sample as it lands, the journal's word after the
  // last, then the caption and the prompt.
  await page.keyboard.press('a');
  await page.keyboard.press(' ');
  for (let i = 0; i < 25; ++i) await page.keyboard.press('Shift');
  await waitForScreen(page, expected['fleapop-chart'], 30, 'the first chart');
  const chart = expected.said['fleapop-chart'];
  const last = chart.lines.findIndex((l) => l.startsWith('20 - '));
  assert.ok(last > 0, chart.lines.join('\n'));
  const lines = [...chart.lines.slice(0, last + 1), RUN_KEPT, ...chart.lines.slice(last + 1)];
  await waitFor(page, (n) => document.querySelectorAll('#said p').length === n, lines.length, "the run's end");
  assert.deepEqual(await said(page), { title: 'Изучение роста популяции дафний (модельный эксперимент)', lines });
  await expectNoViolation(page, "at a run's end");

  // The journal with the run: its chart named with the means.
  await page.evaluate(() => document.getElementById('journal').scrollIntoView());
  await waitFor(page, () => /средние: День 1 — /.test((document.querySelector('#journal .chart svg') || { getAttribute: () => '' })
    .getAttribute('aria-label') || ''), null, "the chart's text");
  await expectNoViolation(page, 'in the journal with runs');
  assert.deepEqual(errors, []);
  await context.close();
});

// The focused element: what it is, whether it shows its focus (an outline of at least 2 px of at
// least 3:1 against what is behind it) and how far it is scrolled.
function focused(page) {
  return page.evaluate(() => {
    const e = document.activeElement;
    const luminance = (colour) => {
      const [r, g, b] = colour.match(/[\d.]+/g).slice(0, 3).map((v) => {
        const c = v / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    let behind = e.parentElement;
    while (behind && /rgba\(.*, 0\)|transparent/.test(getComputedStyle(behind).backgroundColor)) behind = behind.parentElement;
    const style = getComputedStyle(e);
    const [a, b] = [luminance(style.outlineColor), luminance(getComputedStyle(behind || document.body).backgroundColor)];
    return {
      name: e === document.body ? 'body' : e.id || e.getAttribute('aria-label') || e.textContent.trim(),
      outline: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
      contrast: (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05),
      scrollLeft: e.scrollLeft,
    };
  });
}

async function tabTo(page, name, key = 'Tab') {
  for (let i = 0; i < 20; ++i) {
    await page.keyboard.press(key);
    const f = await focused(page);
    if (f.name === name) return f;
  }
  throw new Error(`${name}: never reached with ${key}`);
}

test('the whole lab and the journal\'s controls by the keyboard alone', async () => {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 800 } });
  const { page, errors } = await openLab(context);
  await waitForScreen(page, expected.launcher, 10, 'the launcher');
  assert.equal((await focused(page)).name, 'picture', 'the picture has the focus at open');

  // Through fleapop's memo and a run, then back to the launcher.
  await page.keyboard.press('2');
  await waitForScreen(page, expected['fleapop-title'], 10, "fleapop's title");
  await page.keyboard.press(' ');
  await waitForScreen(page, expected['fleapop-memo'], 90, 'the memo');
  await page.keyboard.press('a');
  await page.keyboard.press(' ');
  for (let i = 0; i < 25; ++i) await page.keyboard.press('Shift');
  await waitForScreen(page, expected['fleapop-chart'], 30, 'the chart');
  await waitFor(page, () => window.poplab.journal.rows.daphnia.length === 1, null, 'the run kept');
  await page.keyboard.press('q');
  await page.keyboard.press('q');
  await waitForScreen(page, expected.launcher, 10, 'the launcher again');
  await page.keyboard.press('2');
  await waitForScreen(page, expected['fleapop-title'], 10, "fleapop's title again");

  // Tab leaves the picture and goes through every control, each showing its focus.
  const order = [];
  for (let i = 0; i < 30; ++i) {
    await page.keyboard.press('Tab');
    const f = await focused(page);
    if (f.name === 'picture') break;
    if (f.name === 'body') continue;  // past the last control, before the browser starts again
    order.push(f.name);
    assert.ok(f.outline, `${f.name}: an outline of 2 px at least`);
    assert.ok(f.contrast >= 3, `${f.name}: the outline at ${f.contrast.toFixed(2)}:1`);
  }
  const controls = ['save', 'fullscreen', 'keys-toggle', 'Журнал опытов ↓', 'Добавить из файлов…', 'Очистить журнал',
                    'Скачать CSV', 'Таблица опытов (1)'];
  assert.deepEqual(order.filter((name) => controls.includes(name)), controls, order.join(' | '));

  // The space bar on a focused control is the control's: a screenshot, and the title stays.
  await tabTo(page, 'save');
  const [shot] = await Promise.all([page.waitForEvent('download'), page.keyboard.press(' ')]);
  assert.match(shot.suggestedFilename(), /^poplab-fleapop-\d{8}-\d{6}-1\.png$/);
  // Enter on "Скачать CSV": the journal's file, and still the title.
  await tabTo(page, 'Скачать CSV');
  const [csv] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
  assert.equal(csv.suggestedFilename(), 'Дафнии.csv');
  assert.equal(differingPixels(await framebuffer(page), expected['fleapop-title']), 0, 'no key reached the program');

  // The runs table scrolls sideways by the arrow keys: days 16-20 are past its edge at 1280 px.
  await tabTo(page, 'Таблица опытов (1)');
  for (let i = 0; i < 20; ++i) await page.keyboard.press('ArrowRight');
  assert.ok((await focused(page)).scrollLeft > 0, 'the table scrolled');

  // "Очистить журнал" asks; the answers take the focus, "Отмена" gives it back.
  await tabTo(page, 'Очистить журнал', 'Shift+Tab');
  await page.keyboard.press('Enter');
  assert.equal((await focused(page)).name, 'Отмена');
  await page.keyboard.press('Enter');
  assert.equal((await focused(page)).name, 'Очистить журнал');
  assert.equal(await page.evaluate(() => window.poplab.journal.rows.daphnia.length), 1);

  // Shift+Tab back to the picture: its keys are the program's again.
  await tabTo(page, 'picture', 'Shift+Tab');
  await page.keyboard.press(' ');
  await waitFor(page, () => document.getElementById('picture').getAttribute('aria-label') === 'ПАМЯТКА ПРОВОДЯЩЕМУ ЭКСПЕРИМЕНТ',
                null, 'the memo started by the space bar');
  assert.deepEqual(errors, []);
  await context.close();
});
