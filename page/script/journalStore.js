// The lesson's journal as the page keeps it, without the page: every finished run as the CSV's
// own row ("23.12.2026;17:46:01;6;7;..."), made and checked by the program's journal module, a
// list for each experiment with each row once. Several tabs share one journal in localStorage:
// each writes the union of what is stored and what it added, and a clear starts a new
// generation that the others follow.
//
// `journal`: { rows: {key: [row]}, seen: {key: Set}, added: [{kind, row}], generation, stored,
// lines }; `storage()` gives the browser's localStorage (or throws, where it is refused).
import * as texts from '../../platform/web/script/texts.js';

const STORAGE_KEY = 'poplab.journal';

export function createJournal(experiments) {
  const journal = { rows: {}, seen: {}, added: [], generation: '', stored: true, lines: [] };
  experiments.forEach((e) => {
    journal.rows[e.key] = [];
    journal.seen[e.key] = new Set();
  });
  return journal;
}

// Whether `kind` is the key of one of the journal's experiments.
export function knows(journal, kind) {
  return Object.prototype.hasOwnProperty.call(journal.rows, kind);
}

export function isStorageEvent(key) {
  return key === STORAGE_KEY || key === null;
}

// The rows kept so far in the browser; null if none (or none that read), with `stored` false
// where the browser refuses its storage.
function readStored(journal, storage) {
  try {
    const text = storage().getItem(STORAGE_KEY);
    const value = text ? JSON.parse(text) : null;
    if (value && typeof value === 'object') return value;
  } catch (e) {
    if (!(e instanceof SyntaxError)) journal.stored = false;
  }
  return null;
}

function writeStored(journal, storage) {
  if (!journal.stored) return;
  const value = { generation: journal.generation };
  Object.keys(journal.rows).forEach((kind) => { value[kind] = journal.rows[kind]; });
  try {
    storage().setItem(STORAGE_KEY, JSON.stringify(value));
  } catch (e) {
    journal.stored = false;
  }
}

// Whether the browser lets the page keep the journal at all.
export function checkStorage(journal, storage) {
  try {
    storage().getItem(STORAGE_KEY);
  } catch (e) {
    journal.stored = false;
  }
}

// Adds a row of the journal's own (digits, ".", ":", ";" and "-" only) unless it is there.
function addRow(journal, kind, row) {
  if (typeof row !== 'string' || !/^[0-9.:;-]+$/.test(row) || journal.seen[kind].has(row)) return false;
  journal.seen[kind].add(row);
  journal.rows[kind].push(row);
  return true;
}

function resetTo(journal, stored) {
  journal.generation = (stored && typeof stored.generation === 'string') ? stored.generation : '';
  Object.keys(journal.rows).forEach((kind) => {
    journal.rows[kind] = [];
    journal.seen[kind] = new Set();
    const rows = stored && Array.isArray(stored[kind]) ? stored[kind] : [];
    rows.forEach((row) => { addRow(journal, kind, row); });
  });
}

// Takes what is stored; puts back what this tab added that another tab's write dropped.
export function sync(journal, storage) {
  if (!journal.stored) return;
  const stored = readStored(journal, storage);
  if (!journal.stored) return;
  const storedGeneration = stored && typeof stored.generation === 'string' ? stored.generation : '';
  if (storedGeneration !== journal.generation) journal.added = [];  // cleared elsewhere
  resetTo(journal, stored);
  let missing = false;
  journal.added.forEach((a) => { if (addRow(journal, a.kind, a.row)) missing = true; });
  if (missing) writeStored(journal, storage);
}

// A run finished in this page's program, as the CSV row the program made; false for an
// experiment the journal does not know.
export function keepRun(journal, storage, kind, row) {
  if (!knows(journal, kind)) return false;
  sync(journal, storage);
  if (addRow(journal, kind, row)) journal.added.push({ kind: kind, row: row });
  writeStored(journal, storage);
  return true;
}

export function clearAll(journal, storage, generation) {
  journal.generation = generation;
  journal.added = [];
  resetTo(journal, { generation: generation });
  journal.lines = [];
  writeStored(journal, storage);
}

// Merges files, each as the journal module read it ({name, experiment, rows}, or {name,
// tooLarge}): a file's runs go to the experiment it is a journal of, a run already here is not
// added again, a file that is no journal changes nothing. What happened is said in
// `journal.lines` ({text, refused}).
export function mergeFiles(journal, storage, files) {
  sync(journal, storage);
  let added = 0, present = 0;
  const refused = [];
  files.forEach((f) => {
    if (f.tooLarge) {
      refused.push(texts.tooLarge(f.name));
      return;
    }
    const kind = f.experiment;
    if (!knows(journal, kind)) {
      refused.push(texts.notAJournal(f.name));
      return;
    }
    f.rows.forEach((row) => {
      if (addRow(journal, kind, row)) {
        journal.added.push({ kind: kind, row: row });
        ++added;
      } else {
        ++present;
      }
    });
  });
  writeStored(journal, storage);
  journal.lines = [];
  const taken = files.length - refused.length;
  if (taken > 0) {
    journal.lines.push({ text: texts.merged(added, present, taken), refused: false });
  }
  refused.forEach((text) => { journal.lines.push({ text: text, refused: true }); });
  return { added: added, present: present, refused: refused.length };
}
