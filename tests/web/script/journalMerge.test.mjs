// Reading a long journal file in slices, without a browser: the same runs as one reading, each
// slice under the file's own header, a file that is no journal still none, files over the size
// refused before they are read.
//   node --test tests/web/script/journalMerge.test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { LARGEST_MEGABYTES, readFiles, readInSlices, SLICE_LINES } from '../../../page/script/journalMerge.js';

// A stand-in for the journal module: a header names the experiment; rows of digits under it
// are runs, any other line is passed over and told with its number.
function read(text) {
  const lines = text.split(/\r\n|\n|\r/);
  const header = lines.findIndex((l) => /^(\ufeff)?Дата;Время/.test(l));
  if (header < 0) return { experiment: '', rows: [], problems: [{ line: 1, what: 'нет заголовка' }] };
  const rows = [], problems = [];
  lines.forEach((l, i) => {
    if (i <= header || !l) return;
    if (/^[0-9.:;]+$/.test(l)) rows.push(l); else problems.push({ line: i + 1, what: `«${l}»` });
  });
  return { experiment: /Час/.test(lines[header]) ? 'microbes' : 'daphnia', rows, problems };
}

const runs = (n) => Array.from({ length: n }, (_, i) => `01.09.2026;10:00:00;${i}`);

test('a long file in slices reads as one reading does, and tells how far it is', async () => {
  for (const [what, text] of [
    ['notes before the header, Windows line ends', 'Журнал 7А\r\n\ufeffДата;Время;День 1\r\n' + runs(3 * SLICE_LINES + 5).join('\r\n') + '\r\n'],
    ['rows left by a person among the runs, told by their line', 'Дата;Время;Час 1\n' + runs(SLICE_LINES).join('\n') +
      '\nсреднее;5\n' + runs(10).join('\n') + '\nИтого\n' + runs(2 * SLICE_LINES).join('\n')],
    ['a short file', 'Дата;Время;День 1\n' + runs(5).join('\n')],
  ]) {
    const told = [];
    let pauses = 0;
    const answer = await readInSlices(text, read, (f) => told.push(f), () => { ++pauses; return Promise.resolve(); });
    assert.deepEqual(answer, read(text), what);
    assert.equal(pauses, told.length, what);
    assert.deepEqual(told, [...told].sort((a, b) => a - b), what);
    if (told.length) assert.equal(told[told.length - 1], 1, what);
  }
  const notJournal = Array.from({ length: 2 * SLICE_LINES }, (_, i) => `Иванов;${i}`).join('\n');
  assert.deepEqual(await readInSlices(notJournal, read, () => {}, () => Promise.resolve()), read(notJournal));
});

test('files over the size are refused before any is read', async () => {
  const window = { MessageChannel };
  const read_ = [];
  const file = (name, size, text) => ({ name, size, text: () => { read_.push(name); return Promise.resolve(text); } });
  const big = LARGEST_MEGABYTES * 1048576 + 1;
  const out = await readFiles(window, [file('a.csv', 20, 'Дата;Время;День 1\n1.1.2026;1:1:1;5'), file('b.csv', big, '')],
                              read, () => {});
  assert.deepEqual(read_, ['a.csv']);
  assert.deepEqual(out, [
    { name: 'b.csv', tooLarge: true, megabytes: LARGEST_MEGABYTES + 1, largest: LARGEST_MEGABYTES },
    { name: 'a.csv', experiment: 'daphnia', rows: ['1.1.2026;1:1:1;5'], problems: [] },
  ]);
});
