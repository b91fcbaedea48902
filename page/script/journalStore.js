// The lesson's journal as the page keeps it, without the page: every finished run as the CSV's
// own row ("23.12.2026;17:46:01;6;7;..."), made and checked by the program's journal module, a
// list for each experiment with each row once. Several tabs share one journal in localStorage:
// each writes the union of what is stored and what it added, less the runs deleted; a clear
// (of all, or of one experiment) starts a new generation that the others follow.
//
// `journal`: { rows: {key: [row]}, seen: {key: Set}, added: [{kind, row}], generation,
// cleared: {key: id}, removed: {key: [row]}, stored, full, lines }; `storage()` gives the
// browser's localStorage (or throws, where it is refused).
import * as texts from '../../platform/web/script/texts.js';

const STORAGE_KEY = 'poplab.journal';

export function createJournal(experiments) {
  const journal = { rows: {}, seen: {}, added: [], generation: '', cleared: {}, removed: {}, stored: true,
                    full: false, lines: [] };
  experiments.forEach((e) => {
    journal.rows[e.key] = [];
    journal.seen[e.key] = new Set();
    journal.cleared[e.key] = '';
    journal.removed[e.key] = [];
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

// A browser's storage holds a few megabytes: a journal larger than that lives as long as the
// page (`full`), and is stored again once it fits.
function writeStored(journal, storage) {
  if (!journal.stored) return;
  const value = { generation: journal.generation, cleared: journal.cleared, removed: journal.removed };
  Object.keys(journal.rows).forEach((kind) => { value[kind] = journal.rows[kind]; });
  try {
    storage().setItem(STORAGE_KEY, JSON.stringify(value));
    journal.full = false;
  } catch (e) {
    if (isQuotaError(e)) journal.full = true; else journal.stored = false;
  }
}

function isQuotaError(e) {
  return !!e && (e.name === 'QuotaExceededError' || e.name === 'NS_ERROR_DOM_QUOTA_REACHED' || e.code === 22);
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

const textOf = (v) => (typeof v === 'string' ? v : '');
const fieldOf = (stored, name, kind) => (stored && stored[name] && typeof stored[name] === 'object' ? stored[name][kind] : undefined);

function resetTo(journal, stored) {
  journal.generation = textOf(stored && stored.generation);
  Object.keys(journal.rows).forEach((kind) => {
    journal.rows[kind] = [];
    journal.seen[kind] = new Set();
    journal.cleared[kind] = textOf(fieldOf(stored, 'cleared', kind));
    const removed = fieldOf(stored, 'removed', kind);
    journal.removed[kind] = Array.isArray(removed) ? removed.filter((r) => typeof r === 'string') : [];
    const rows = stored && Array.isArray(stored[kind]) ? stored[kind] : [];
    rows.forEach((row) => { addRow(journal, kind, row); });
  });
}

// Takes what is stored; puts back what this tab added that another tab's write dropped, unless
// it was deleted or its experiment cleared since.
export function sync(journal, storage) {
  if (!journal.stored) return;
  const stored = readStored(journal, storage);
  if (!journal.stored) return;
  if (textOf(stored && stored.generation) !== journal.generation) journal.added = [];  // all cleared elsewhere
  const before = Object.assign({}, journal.cleared);
  resetTo(journal, stored);
  journal.added = journal.added.filter((a) => journal.cleared[a.kind] === before[a.kind] &&
                                              journal.removed[a.kind].indexOf(a.row) < 0);
  let missing = false;
  journal.added.forEach((a) => { if (addRow(journal, a.kind, a.row)) missing = true; });
  if (missing || journal.full) writeStored(journal, storage);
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

// Rows added again on purpose (a file merged) are no longer deleted ones.
function forgetRemoved(journal, kind, rows) {
  if (!journal.removed[kind].length) return;
  const back = new Set(rows);
  journal.removed[kind] = journal.removed[kind].filter((r) => !back.has(r));
}

export function clearAll(journal, storage, generation) {
  journal.generation = generation;
  journal.added = [];
  resetTo(journal, { generation: generation });
  journal.lines = [];
  writeStored(journal, storage);
}

// Empties one experiment's journal; the other stays as it is.
export function clearExperiment(journal, storage, kind, generation) {
  if (!knows(journal, kind)) return;
  sync(journal, storage);
  journal.rows[kind] = [];
  journal.seen[kind] = new Set();
  journal.cleared[kind] = generation;
  journal.removed[kind] = [];
  journal.added = journal.added.filter((a) => a.kind !== kind);
  journal.lines = [];
  writeStored(journal, storage);
}

// Deletes one run; returns where it stood (for `restoreRun`), or -1 if it is not there.
export function removeRun(journal, storage, kind, row) {
  if (!knows(journal, kind)) return -1;
  sync(journal, storage);
  const index = journal.rows[kind].indexOf(row);
  if (index < 0) return -1;
  journal.rows[kind].splice(index, 1);
  journal.seen[kind].delete(row);
  journal.added = journal.added.filter((a) => a.kind !== kind || a.row !== row);
  if (journal.removed[kind].indexOf(row) < 0) journal.removed[kind].push(row);
  writeStored(journal, storage);
  return index;
}

// Puts a deleted run back where it stood.
export function restoreRun(journal, storage, kind, row, index) {
  if (!knows(journal, kind)) return;
  sync(journal, storage);
  journal.removed[kind] = journal.removed[kind].filter((r) => r !== row);
  if (journal.seen[kind].has(row) || typeof row !== 'string' || !/^[0-9.:;-]+$/.test(row)) {
    writeStored(journal, storage);
    return;
  }
  journal.seen[kind].add(row);
  journal.rows[kind].splice(Math.max(0, Math.min(index, journal.rows[kind].length)), 0, row);
  journal.added.push({ kind: kind, row: row });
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
      refused.push(texts.tooLarge(f.name, f.megabytes, f.largest));
      return;
    }
    const kind = f.experiment;
    if (!knows(journal, kind)) {
      refused.push(texts.notAJournal(f.name));
      return;
    }
    forgetRemoved(journal, kind, f.rows);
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
