// The script's side of the crossing into the program, against a stand-in for the program's
// module: texts go in as UTF-8 with their byte counts and come back from PageText blocks, and
// every block taken for a call is freed after it, whatever the program answers.
//   node --test tests/web/script/boundary.test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as boundary from '../../../platform/web/script/boundary.js';

// The program's memory with malloc and free, and its exports as `exports` gives them.
function programModule(exports) {
  const m = { HEAPU8: new Uint8Array(4096), blocks: new Map(), next: 8 };
  m._malloc = (size) => {
    const at = m.next;
    m.next += (size + 7) & ~7;
    m.blocks.set(at, size);
    return at;
  };
  m._free = (at) => {
    assert.ok(m.blocks.delete(at), `free of ${at}, which is no block`);
  };
  m.text = (at, size) => new TextDecoder().decode(m.HEAPU8.subarray(at, at + size));
  // A PageText block, as the program's pageText() makes it.
  m.pageText = (text) => {
    const bytes = new TextEncoder().encode(text);
    const at = m._malloc(4 + bytes.length);
    new DataView(m.HEAPU8.buffer).setUint32(at, bytes.length, true);
    m.HEAPU8.set(bytes, at + 4);
    return at;
  };
  Object.assign(m, exports(m));
  return m;
}

test('a key goes in as its code and key with their byte counts, and no block stays behind', () => {
  let seen = null;
  const m = programModule((self) => ({
    _poplab_key_down: (code, codeSize, key, keySize, ...modifiers) => {
      seen = { code: self.text(code, codeSize), key: self.text(key, keySize), keySize, modifiers };
      return boundary.KEY_SAVE_SCREENSHOT;
    },
  }));
  const k = { code: 'KeyQ', key: 'й', repeat: false, shift: true, ctrl: false, alt: false, meta: false,
              altGraph: false, rightAlt: true };
  assert.equal(boundary.keyDown(m, k), boundary.KEY_SAVE_SCREENSHOT);
  assert.deepEqual(seen, { code: 'KeyQ', key: 'й', keySize: 2, modifiers: [true, false, false, false, false, true] });
  // An empty key, and a program that throws: the blocks are freed all the same.
  boundary.keyDown(m, { ...k, key: '' });
  assert.equal(seen.key, '');
  const failing = programModule(() => ({ _poplab_key_down: () => { throw new Error('trap'); } }));
  assert.throws(() => boundary.keyDown(failing, k), /trap/);
  assert.equal(m.blocks.size, 0);
  assert.equal(failing.blocks.size, 0);
});

test('the journal module\'s answers come back whole and their blocks are freed', () => {
  const calls = [];
  const m = programModule((self) => ({
    _poplab_journal_read: (at, size) => {
      calls.push(['read', self.text(at, size)]);
      return self.pageText('daphnia\nr2026-09-01;10:00:01;Петя;;5\nr2026-09-01;10:00:02;"Аня; Оля";;6\np3\tне дата «31.02.2026»\n');
    },
    _poplab_journal_chart: (e, eSize, r, rSize, v, vSize) => {
      calls.push(['chart', self.text(e, eSize), self.text(r, rSize), self.text(v, vSize)]);
      return self.pageText('<svg/>');
    },
    _poplab_journal_rename: (e, eSize, r, rSize, w, wSize) => {
      calls.push(['rename', self.text(w, wSize)]);
      return self.pageText('x\ny\n');
    },
    _poplab_journal_means: (e, eSize, r, rSize) => {
      calls.push(['means', self.text(e, eSize), self.text(r, rSize)]);
      return self.pageText('5,5;12,0');
    },
    _poplab_journal_csv: () => self.pageText('\ufeffДата;Время\r\n'),
  }));
  assert.deepEqual(boundary.journalRead(m, 'Дата;Время;День 1\n...'), {
    experiment: 'daphnia', rows: ['2026-09-01;10:00:01;Петя;;5', '2026-09-01;10:00:02;"Аня; Оля";;6'],
    problems: [{ line: 3, what: 'не дата «31.02.2026»' }],
  });
  assert.deepEqual(boundary.journalMeans(m, 'microbes', ['a', 'b']), ['5,5', '12,0']);
  assert.equal(boundary.journalChart(m, 'daphnia', ['a'], '2026-12-24', 'Петя'), '<svg/>');
  assert.deepEqual(boundary.journalRename(m, 'daphnia', ['a'], 'без имени', 'браузер 1', 'Петя'), ['x', 'y']);
  assert.deepEqual(calls, [['read', 'Дата;Время;День 1\n...'], ['means', 'microbes', 'a\nb\n'],
                           ['chart', 'daphnia', 'a\n', '2026-12-24\nПетя'], ['rename', 'без имени\nбраузер 1\nПетя']]);
  // The CSV as bytes, byte-order mark and all.
  assert.deepEqual([...boundary.journalCsv(m, 'daphnia', [])], [...new TextEncoder().encode('\ufeffДата;Время\r\n')]);
  assert.equal(m.blocks.size, 0);
});

test('a screenshot\'s file and name: the room filled, or stored; the name freed once read', () => {
  const m = programModule((self) => ({
    _poplab_screenshot_room: (id, size) => { self.room = self._malloc(size); return self.room; },
    _poplab_screenshot_finish: (id, size) => {
      self.file = self._malloc(3);
      self.HEAPU8.set(size < 0 ? [1, 2, 3] : self.HEAPU8.subarray(self.room, self.room + 3), self.file);
      return 3;
    },
    _poplab_screenshot_file: () => self.file,
    _poplab_screenshot_name: (id, n) => self.pageText(`poplab-germpop-20261223-174601-${n}.png`),
  }));
  assert.deepEqual([...boundary.screenshotFile(m, 1, new Uint8Array([7, 8, 9]))], [7, 8, 9]);
  assert.deepEqual([...boundary.screenshotFile(m, 2, null)], [1, 2, 3]);
  const blocks = m.blocks.size;  // the program's own, freed by its release
  assert.equal(boundary.screenshotName(m, 1, 2), 'poplab-germpop-20261223-174601-2.png');
  assert.equal(m.blocks.size, blocks);
});
