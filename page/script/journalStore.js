// The lesson's journal as the page keeps it, without the page: every finished run as the CSV's
// own row ("2026-12-23;17:46:01;Иванов Пётр;браузер 4821;6;7;..."), made and checked by the
// program's journal module, a list for each experiment with each row once. Rows kept before
// names were ("23.12.2026;17:46:01;6;7;...") are taken as the module writes them now. Several tabs share one journal in localStorage:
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

export const NO_NAME = 'без имени';
const OLD_ROW = /^(\d\d)\.(\d\d)\.(\d{4});(\d\d:\d\d:\d\d);((?:-?\d+;){19}-?\d+)$/;
const ROW_START = /^\d{4}-\d\d-\d\d;\d\d:\d\d:\d\d;/;
const ROW_COUNTS = /^(?:;-?\d+){20}$/;
const LONGEST_ROW = 1000;

// A row as the journal module writes it, or null: a row of before the names, made one; anything
// else (a line break, a control character, no date, not 20 counts) is no row.
export function journalRow(row) {
  if (typeof row !== 'string' || row.length > LONGEST_ROW) return null;
  const old = OLD_ROW.exec(row);
  if (old) return old[3] + '-' + old[2] + '-' + old[1] + ';' + old[4] + ';' + NO_NAME + ';;' + old[5];
  for (let i = 0; i < row.length; ++i) if (row.charCodeAt(i) < 32 || row.charCodeAt(i) === 127) return null;
  if (!ROW_START.test(row)) return null;
  // The 20 counts: the row's last 20 fields (a name before them may hold ";" in quotes).
  let at = row.length;
  for (let n = 0; n < 20 && at > 0; ++n) at = row.lastIndexOf(';', at - 1);
  return at >= 19 && ROW_COUNTS.test(row.slice(at)) ? row : null;
}

// A row's fields: {date: "2026-12-23", time, pupil, computer, counts: [20 numbers]}. The names
// between the time and the counts are as the CSV writes them: in quotes if they hold ";" or
// quotes, a quote doubled.
export function fieldsOf(row) {
  const parts = row.split(';');
  const counts = parts.slice(-20).map(Number);
  const middle = parts.slice(2, -20).join(';');
  const names = [];
  let at = 0;
  while (at <= middle.length && names.length < 2) {
    let name = '';
    if (middle[at] === '"') {
      ++at;
      while (at < middle.length) {
        if (middle[at] === '"' && middle[at + 1] === '"') { name += '"'; at += 2; } else if (middle[at] === '"') { ++at; break; } else { name += middle[at++]; }
      }
      const end = middle.indexOf(';', at);
      at = end < 0 ? middle.length + 1 : end + 1;
    } else {
      const end = middle.indexOf(';', at);
      name = end < 0 ? middle.slice(at) : middle.slice(at, end);
      at = end < 0 ? middle.length + 1 : end + 1;
    }
    names.push(name);
  }
  return { date: parts[0], time: parts[1], pupil: names[0] || NO_NAME, computer: names[1] || '', counts };
}

// Adds a row of the journal's own unless it is there.
function addRow(journal, kind, given) {
  const row = journalRow(given);
  if (row === null || journal.seen[kind].has(row)) return false;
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
    journal.removed[kind] = Array.isArray(removed) ? removed.map(journalRow).filter((r) => r !== null) : [];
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
export function keepRun(journal, storage, kind, given) {
  if (!knows(journal, kind)) return false;
  const row = journalRow(given);
  if (row === null) return true;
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
  if (journal.seen[kind].has(row) || journalRow(row) !== row) {
    writeStored(journal, storage);
    return;
  }
  journal.seen[kind].add(row);
  journal.rows[kind].splice(Math.max(0, Math.min(index, journal.rows[kind].length)), 0, row);
  journal.added.push({ kind: kind, row: row });
  writeStored(journal, storage);
}

// Gives runs new rows (a pupil renamed): `changes` [[old, new]]. A new row already in the
// journal takes the old one's place once.
export function replaceRows(journal, storage, kind, changes) {
  if (!knows(journal, kind)) return;
  sync(journal, storage);
  changes.forEach(([old, given]) => {
    const row = journalRow(given);
    const index = journal.rows[kind].indexOf(old);
    if (row === null || index < 0 || row === old) return;
    journal.seen[kind].delete(old);
    journal.added = journal.added.filter((a) => a.kind !== kind || a.row !== old);
    if (journal.removed[kind].indexOf(old) < 0) journal.removed[kind].push(old);
    if (journal.seen[kind].has(row)) {
      journal.rows[kind].splice(index, 1);
    } else {
      journal.rows[kind][index] = row;
      journal.seen[kind].add(row);
      journal.added.push({ kind: kind, row: row });
    }
  });
  writeStored(journal, storage);
}

// Merges files, each as the journal module read it ({name, experiment, rows, problems}, or
// {name, tooLarge}): a file's runs go to the experiment it is a journal of, a run already here is not
// added again, a file that is no journal changes nothing. What happened is said in
// `journal.lines` ({text, refused}).
export function mergeFiles(journal, storage, files) {
  sync(journal, storage);
  let added = 0, present = 0;
  const refused = [], passedOver = [];
  files.forEach((f) => {
    if (f.tooLarge) {
      refused.push(texts.tooLarge(f.name, f.megabytes, f.largest));
      return;
    }
    const kind = f.experiment;
    const problems = f.problems || [];
    if (!knows(journal, kind)) {
      refused.push(texts.notAJournal(f.name, problems[0]));
      return;
    }
    if (problems.length) passedOver.push(texts.linesNotRead(f.name, problems));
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
  passedOver.concat(refused).forEach((text) => { journal.lines.push({ text: text, refused: true }); });
  return { added: added, present: present, refused: refused.length };
}
