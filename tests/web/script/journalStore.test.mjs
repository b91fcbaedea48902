// The page's journal as it decides what it keeps, without a browser: files merged (each run
// once, a file that is no journal refused, each file's runs to its own experiment), tabs that
// share the browser's storage, and storage refused.
//   node --test tests/web/script/journalStore.test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as store from '../../../page/script/journalStore.js';

const EXPERIMENTS = [{ key: 'daphnia' }, { key: 'microbes' }];
const row = (second, count, who = 'без имени;браузер 1') => `2026-09-01;10:00:${String(second).padStart(2, '0')};${who};` +
  Array(20).fill(count).join(';');

// A browser's localStorage shared by the tabs made on it.
function browserStorage() {
  const items = new Map();
  const storage = {
    getItem: (key) => (items.has(key) ? items.get(key) : null),
    setItem: (key, value) => { items.set(key, String(value)); },
  };
  return () => storage;
}

function tab(storage) {
  const journal = store.createJournal(EXPERIMENTS);
  store.checkStorage(journal, storage);
  store.sync(journal, storage);
  return journal;
}

test('merging files: each run once, a file that is no journal refused, each run to its own experiment', () => {
  const storage = browserStorage();
  const journal = tab(storage);
  store.keepRun(journal, storage, 'daphnia', row(1, 5));
  const result = store.mergeFiles(journal, storage, [
    { name: 'ученик1.csv', experiment: 'daphnia', rows: [row(1, 5), row(2, 6), row(2, 6)] },
    { name: 'ученик2.csv', experiment: 'microbes', rows: [row(1, 5), row(3, 7)] },
    { name: 'оценки.csv', experiment: '', rows: [] },
    { name: 'прототип.csv', experiment: 'constructor', rows: [row(4, 8)] },
    { name: 'фильм.mp4', tooLarge: true },
  ]);
  assert.deepEqual(result, { added: 3, present: 2, refused: 3 });
  // The same row in the other experiment's journal is another run.
  assert.deepEqual(journal.rows, { daphnia: [row(1, 5), row(2, 6)], microbes: [row(1, 5), row(3, 7)] });
  assert.deepEqual(journal.lines, [
    { text: 'Добавлено опытов: 3, уже были в журнале: 2 (файлов: 2).', refused: false },
    { text: '«оценки.csv»: это не журнал опытов; журнал не изменён.', refused: true },
    { text: '«прототип.csv»: это не журнал опытов; журнал не изменён.', refused: true },
    { text: '«фильм.mp4»: слишком большой файл, это не журнал опытов; журнал не изменён.', refused: true },
  ]);
  // What a file brings is kept in the browser like a run of the page's own.
  assert.deepEqual(tab(storage).rows, journal.rows);
});

test('only files that are no journal: nothing added, nothing counted', () => {
  const storage = browserStorage();
  const journal = tab(storage);
  assert.deepEqual(store.mergeFiles(journal, storage, [{ name: 'a.csv', experiment: '', rows: [] }]),
                   { added: 0, present: 0, refused: 1 });
  assert.deepEqual(journal.lines, [{ text: '«a.csv»: это не журнал опытов; журнал не изменён.', refused: true }]);
  assert.deepEqual(journal.rows, { daphnia: [], microbes: [] });
});

test('a run kept: only the journal\'s own rows of a known experiment', () => {
  const storage = browserStorage();
  const journal = tab(storage);
  assert.equal(store.keepRun(journal, storage, 'daphnia', row(1, 5)), true);
  assert.equal(store.keepRun(journal, storage, 'daphnia', row(1, 5)), true);  // known, once
  assert.equal(store.keepRun(journal, storage, 'daphnia', '<img src=x>;1;2'), true);
  assert.equal(store.keepRun(journal, storage, 'fleas', row(2, 5)), false);
  assert.equal(store.keepRun(journal, storage, 'toString', row(2, 5)), false);
  assert.deepEqual(journal.rows, { daphnia: [row(1, 5)], microbes: [] });
});

test('tabs sharing the storage lose no run to each other, and follow a clear', () => {
  const storage = browserStorage();
  const one = tab(storage), other = tab(storage);
  // Each writes what it had read and what it added; the other's write in between is kept.
  store.keepRun(one, storage, 'daphnia', row(1, 5));
  store.keepRun(other, storage, 'daphnia', row(2, 6));
  store.keepRun(one, storage, 'daphnia', row(3, 7));
  store.sync(other, storage);
  assert.deepEqual([...one.rows.daphnia].sort(), [row(1, 5), row(2, 6), row(3, 7)]);
  assert.deepEqual([...other.rows.daphnia].sort(), [row(1, 5), row(2, 6), row(3, 7)]);
  // A clear elsewhere is a clear here: what this tab had added does not come back.
  store.clearAll(one, storage, 'g2');
  store.sync(other, storage);
  assert.deepEqual(other.rows, { daphnia: [], microbes: [] });
  store.keepRun(other, storage, 'microbes', row(4, 8));
  store.sync(one, storage);
  assert.deepEqual(one.rows, { daphnia: [], microbes: [row(4, 8)] });
});

test('storage that is refused or spoilt', () => {
  const refused = () => { throw new Error('The operation is insecure.'); };
  const journal = tab(refused);
  assert.equal(journal.stored, false);
  // The journal lives as long as the page.
  store.keepRun(journal, refused, 'microbes', row(1, 30));
  assert.deepEqual(journal.rows.microbes, [row(1, 30)]);

  // What is not the journal's JSON is no journal, and no refusal.
  const spoilt = browserStorage();
  spoilt().setItem('poplab.journal', '{not json');
  const fresh = tab(spoilt);
  assert.equal(fresh.stored, true);
  assert.deepEqual(fresh.rows, { daphnia: [], microbes: [] });
  spoilt().setItem('poplab.journal', JSON.stringify({ generation: 'g', daphnia: [row(1, 5), 7, '<b>'], microbes: 'x' }));
  assert.deepEqual(tab(spoilt).rows, { daphnia: [row(1, 5)], microbes: [] });
});

test('corrections shared by tabs: a deleted run stays deleted, put back it returns, a cleared experiment stays empty', () => {
  const storage = browserStorage();
  const one = tab(storage), other = tab(storage);
  // Each tab kept runs of its own; the other deletes one of them and the keeper follows.
  store.keepRun(one, storage, 'daphnia', row(1, 5));
  store.keepRun(one, storage, 'daphnia', row(2, 6));
  store.keepRun(other, storage, 'daphnia', row(3, 7));
  store.keepRun(other, storage, 'microbes', row(4, 8));
  store.sync(other, storage);
  assert.equal(store.removeRun(other, storage, 'daphnia', row(1, 5)), 0);
  assert.equal(store.removeRun(other, storage, 'daphnia', row(9, 9)), -1);
  store.keepRun(one, storage, 'daphnia', row(5, 9));  // writes what it added: not the deleted run
  store.sync(other, storage);
  for (const t of [one, other]) assert.deepEqual(t.rows.daphnia, [row(2, 6), row(3, 7), row(5, 9)]);
  // Put back where it stood.
  store.restoreRun(other, storage, 'daphnia', row(1, 5), 0);
  store.sync(one, storage);
  for (const t of [one, other]) assert.deepEqual(t.rows.daphnia, [row(1, 5), row(2, 6), row(3, 7), row(5, 9)]);
  // A file that holds a deleted run brings it back: merging is asked for.
  store.removeRun(one, storage, 'daphnia', row(2, 6));
  store.mergeFiles(other, storage, [{ name: 'ученик.csv', experiment: 'daphnia', rows: [row(2, 6)] }]);
  store.sync(one, storage);
  assert.deepEqual([...one.rows.daphnia].sort(), [row(1, 5), row(2, 6), row(3, 7), row(5, 9)]);

  // One experiment cleared: what any tab had added to it does not come back; the other stays.
  store.clearExperiment(one, storage, 'daphnia', 'c1');
  store.keepRun(other, storage, 'microbes', row(6, 10));
  store.sync(one, storage);
  for (const t of [one, other]) assert.deepEqual(t.rows, { daphnia: [], microbes: [row(4, 8), row(6, 10)] });
  store.keepRun(other, storage, 'daphnia', row(7, 11));
  assert.deepEqual(tab(storage).rows.daphnia, [row(7, 11)]);
});

test('a journal larger than the browser stores is kept in the page, and stored again once it fits', () => {
  const items = new Map();
  let room = 250;  // characters: the journal with two runs
  const small = () => ({
    getItem: (key) => (items.has(key) ? items.get(key) : null),
    setItem: (key, value) => {
      if (String(value).length > room) throw new DOMException('full', 'QuotaExceededError');
      items.set(key, String(value));
    },
  });
  const journal = tab(small);
  store.keepRun(journal, small, 'daphnia', row(1, 5));
  assert.equal(journal.full, false);
  store.keepRun(journal, small, 'daphnia', row(2, 6));
  store.keepRun(journal, small, 'daphnia', row(3, 7));
  assert.equal(journal.full, true);
  assert.equal(journal.stored, true);
  assert.deepEqual(journal.rows.daphnia, [row(1, 5), row(2, 6), row(3, 7)]);
  room = 4000;
  store.removeRun(journal, small, 'daphnia', row(1, 5));
  assert.equal(journal.full, false);
  assert.deepEqual(tab(small).rows.daphnia, [row(2, 6), row(3, 7)]);
});

test('rows: those of before the names taken as the module writes them now, names read back, nothing else taken', () => {
  const storage = browserStorage();
  const counts = Array.from({ length: 20 }, (_, i) => i + 1).join(';');
  storage().setItem('poplab.journal', JSON.stringify({ generation: 'g', daphnia: [`23.12.2026;10:00:01;${counts}`] }));
  const journal = tab(storage);
  assert.deepEqual(journal.rows.daphnia, [`2026-12-23;10:00:01;без имени;;${counts}`]);
  // The same run from a file of today's form is no second run.
  store.mergeFiles(journal, storage, [{ name: 'a.csv', experiment: 'daphnia', rows: [`2026-12-23;10:00:01;без имени;;${counts}`] }]);
  assert.equal(journal.rows.daphnia.length, 1);

  for (const [given, fields] of [
    [`2026-12-23;10:00:01;Иванов Пётр;class-07;${counts}`, { pupil: 'Иванов Пётр', computer: 'class-07' }],
    [`2026-12-23;10:00:01;"Аня; Оля";;${counts}`, { pupil: 'Аня; Оля', computer: '' }],
    [`2026-12-23;10:00:01;"7""А";"к; 3";${counts}`, { pupil: '7"А', computer: 'к; 3' }],
  ]) {
    assert.equal(store.journalRow(given), given);
    const f = store.fieldsOf(given);
    assert.deepEqual({ pupil: f.pupil, computer: f.computer }, fields, given);
    assert.deepEqual([f.date, f.time, f.counts.length, f.counts[19]], ['2026-12-23', '10:00:01', 20, 20]);
  }
  for (const bad of ['<img src=x>;1;2', `2026-12-23;10:00:01;a\nb;;${counts}`, `2026-12-23;10:00:01;a;b;1;2`, 7, `x${'y'.repeat(2000)}`])
    assert.equal(store.journalRow(bad), null, String(bad).slice(0, 40));
});

test('a pupil renamed: the runs take their new rows in place, in every tab', () => {
  const storage = browserStorage();
  const one = tab(storage), other = tab(storage);
  store.keepRun(one, storage, 'daphnia', row(1, 5));
  store.keepRun(one, storage, 'daphnia', row(2, 6, 'Петя;браузер 2'));
  store.keepRun(one, storage, 'daphnia', row(3, 7));
  store.replaceRows(other, storage, 'daphnia', [[row(1, 5), row(1, 5, 'Коля;браузер 1')], [row(3, 7), row(3, 7, 'Коля;браузер 1')]]);
  store.keepRun(one, storage, 'daphnia', row(4, 8));
  store.sync(other, storage);
  const renamed = [row(1, 5, 'Коля;браузер 1'), row(2, 6, 'Петя;браузер 2'), row(3, 7, 'Коля;браузер 1'), row(4, 8)];
  for (const t of [one, other]) assert.deepEqual(t.rows.daphnia, renamed);
});
