// The lesson's journal in the page: every finished run kept in the browser (journalStore.js),
// a part for each experiment with the class's chart, a table of the runs and their mean, the
// desktop's CSV and the chart to download, the chart on the whole screen for the board, CSV
// files (the desktop's or other pages') to merge in, corrections (a run deleted from its row, one
// experiment or all cleared), and a printed sheet for each experiment. The chart, the CSV, the
// means and the reading of files are the program's journal module's, in an instance of its own
// that runs no program.
import * as boundary from '../../platform/web/script/boundary.js';
import { createProgram } from '../../platform/web/script/program.js';
import * as texts from '../../platform/web/script/texts.js';
import { chartPng, ownIds, showBoard } from './journalChart.js';
import { pause, readFiles } from './journalMerge.js';
import * as store from './journalStore.js';

const FOLD_TABLE_AFTER = 40;  // runs; a longer table is folded until asked for
const UNDO_SECONDS = 10;      // a deleted run can be put back this long
const STATUS_SECONDS = 8;
const CHART_SLICE = 3000;     // rows the journal module reads at a time for a chart

// `host`: the browser host's page and the programs' imports; `experiments`: each one's key,
// heading, CSV file name and table columns, in the order the section shows them. Returns what
// reads the stored runs and draws the section.
export function startJournal(window, host, experiments) {
  const document = window.document;
  const page = host.page;
  const section = document.getElementById('journal');
  if (!section) return () => {};
  // The journal's style, which the page keeps aside until now (its first picture need not wait
  // for the browser to weigh these rules).
  const style = document.getElementById('journal-style');
  if (style && style.content) document.head.appendChild(style.content.cloneNode(true));
  const byKey = {};
  experiments.forEach((e) => { byKey[e.key] = e; });
  const storage = () => window.localStorage;

  const journal = store.createJournal(experiments);
  journal.onChange = null;  // for tests and measurements
  page.journal = journal;

  function changed() {
    render();
    if (journal.onChange) journal.onChange();
  }

  // The bar's status line, where a pupil looks while the program runs.
  const statusLine = document.getElementById('status');
  let statusTimer = 0;
  function say(text) {
    if (!statusLine) return;
    const shown = element('span', '', text);
    shown.setAttribute('aria-hidden', 'true');
    statusLine.replaceChildren(shown);
    clearTimeout(statusTimer);
    statusTimer = setTimeout(() => { statusLine.textContent = ''; }, STATUS_SECONDS * 1000);
  }

  // Who makes the runs in this page: a pupil's or a group's name, remembered by the browser.
  const PUPIL_KEY = 'poplab.pupil', PUPIL_LONGEST = 60;
  const cleanName = (text) => Array.from(String(text || ''), (c) => (c < ' ' || c === '\u007f' ? ' ' : c)).join('')
    .trim().slice(0, PUPIL_LONGEST);
  let pupil = '';
  try {
    pupil = cleanName(storage().getItem(PUPIL_KEY));
  } catch (e) { /* storage refused: the name lives as long as the page */ }
  // The computer of the page's runs: this browser, by a number it keeps, so that a teacher can
  // tell whose unnamed runs are whose.
  const COMPUTER_KEY = 'poplab.computer';
  let computer = '';
  try {
    computer = cleanName(storage().getItem(COMPUTER_KEY));
    if (!computer) {
      computer = texts.browserName(String(1000 + Math.floor(Math.random() * 9000)));
      storage().setItem(COMPUTER_KEY, computer);
    }
  } catch (e) {
    computer = computer || texts.browserName('');
  }
  const pupilFields = [];
  journal.pupil = () => pupil;
  journal.who = () => pupil + '\n' + computer;
  journal.setPupil = (text) => {
    pupil = cleanName(text);
    try {
      if (pupil) storage().setItem(PUPIL_KEY, pupil); else storage().removeItem(PUPIL_KEY);
    } catch (e) { /* as above */ }
    pupilFields.forEach((f) => { if (f.value !== pupil && window.document.activeElement !== f) f.value = pupil; });
  };

  // The keys back to the program: the focus on its picture.
  function giveKeysBack(field) {
    const picture = document.getElementById('picture');
    if (picture) picture.focus({ preventScroll: true }); else field.blur();
  }

  // A text field for the name; Enter or Escape gives the keys back to the program.
  function pupilField(id) {
    const field = element('input', 'pupil');
    field.id = id;
    field.type = 'text';
    field.maxLength = PUPIL_LONGEST;
    field.autocomplete = 'off';
    field.spellcheck = false;
    field.placeholder = texts.PUPIL_PLACEHOLDER;
    field.value = pupil;
    field.addEventListener('input', () => { journal.setPupil(field.value); });
    field.addEventListener('change', () => { journal.setPupil(field.value); field.value = pupil; });
    field.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' || event.key === 'Escape') giveKeysBack(field);
    });
    pupilFields.push(field);
    return field;
  }

  const newGeneration = () => Date.now().toString(36) + Math.random().toString(36).slice(2);

  journal.keep = (kind, row) => {
    let text;
    if (!store.keepRun(journal, storage, kind, row)) {
      text = texts.runNotKept(kind);
    } else {
      const number = journal.rows[kind].indexOf(store.journalRow(row)) + 1;
      const name = byKey[kind].name;
      text = journal.stored && !journal.full ? texts.runKept(name, number) : texts.runKeptForNow(name, number);
      changed();
    }
    say(text);
    return text;
  };

  journal.clear = () => {
    journal.undo = null;
    store.clearAll(journal, storage, newGeneration());
    changed();
  };

  journal.clearExperiment = (kind) => {
    if (journal.undo && journal.undo.kind === kind) journal.undo = null;
    store.clearExperiment(journal, storage, kind, newGeneration());
    changed();
  };

  // A run deleted from its row: the part says so, with a way back, for a few seconds.
  journal.undo = null;
  journal.remove = (kind, row) => {
    const index = store.removeRun(journal, storage, kind, row);
    if (index < 0) return;
    const undo = { kind: kind, row: row, index: index, timer: 0 };
    if (journal.undo) clearTimeout(journal.undo.timer);
    undo.timer = setTimeout(() => {
      if (journal.undo === undo) {
        journal.undo = null;
        changed();
      }
    }, UNDO_SECONDS * 1000);
    journal.undo = undo;
    changed();
  };
  journal.restore = () => {
    const undo = journal.undo;
    if (!undo) return;
    clearTimeout(undo.timer);
    journal.undo = null;
    store.restoreRun(journal, storage, undo.kind, undo.row, undo.index);
    changed();
  };

  window.addEventListener('storage', (event) => {
    if (!store.isStorageEvent(event.key)) return;
    store.sync(journal, storage);
    changed();
  });

  // --- The journal module.
  let helper = null;
  function module() {
    if (!helper) {
      helper = createProgram(document, {
        noInitialRun: true, poplabImports: host.imports, print: () => {}, printErr: () => {},
      });
    }
    return helper;
  }

  // What each part shows: a lesson ("2026-12-24"; '' every run; undefined: the newest once
  // there are several) and whose runs are bold ('' nobody's).
  journal.view = {};
  experiments.forEach((e) => { journal.view[e.key] = { lesson: undefined, bold: '' }; });
  const lessonsOf = (kind) => Array.from(new Set(journal.rows[kind].map((r) => r.slice(0, 10)))).sort();
  journal.lesson = (kind) => {
    const lessons = lessonsOf(kind), chosen = journal.view[kind].lesson;
    if (chosen === undefined || (chosen && lessons.indexOf(chosen) < 0)) return lessons.length > 1 ? lessons[lessons.length - 1] : '';
    return chosen;
  };
  journal.shown = (kind) => {
    const lesson = journal.lesson(kind);
    return lesson ? journal.rows[kind].filter((r) => r.slice(0, 10) === lesson) : journal.rows[kind];
  };
  journal.csv = (kind) => module().then((m) => boundary.journalCsv(m, kind, journal.shown(kind)));
  // The chart of a large journal is made a slice of rows at a time, the browser free between.
  journal.chart = (kind) => module().then((m) => {
    const rows = journal.rows[kind].slice();
    if (rows.length <= CHART_SLICE) return boundary.journalChart(m, kind, rows, journal.lesson(kind), journal.view[kind].bold);
    const id = boundary.journalChartBegin(m, kind, journal.lesson(kind), journal.view[kind].bold);
    let at = 0;
    const step = () => {
      boundary.journalChartAdd(m, id, rows.slice(at, at + CHART_SLICE));
      at += CHART_SLICE;
      return at < rows.length ? pause(window).then(step) : boundary.journalChartEnd(m, id);
    };
    return pause(window).then(step);
  });
  journal.means = (kind) => module().then((m) => boundary.journalMeans(m, kind, journal.shown(kind)));
  // Every run of one pupil at one computer given another name.
  journal.rename = (kind, from, at, to) => module().then((m) => {
    const name = cleanName(to);
    if (!name) return;
    const rows = journal.rows[kind].slice();
    const renamed = boundary.journalRename(m, kind, rows, from, at, name);
    if (renamed.length !== rows.length) return;
    store.replaceRows(journal, storage, kind, rows.map((r, i) => [r, renamed[i]]));
    journal.renames = (journal.renames || 0) + 1;
    if (journal.view[kind].bold === from) journal.view[kind].bold = name;
    changed();
  });
  journal.setView = (kind, change) => {
    Object.assign(journal.view[kind], change);
    changed();
  };

  // Merges journal files: each one read by the journal module, a long one in slices with a
  // progress line; a run already here is not added again; a file that is no journal changes
  // nothing and is said.
  let progressLine = null;
  journal.merge = (files) => module().then((m) => {
    const read = (text) => boundary.journalRead(m, text);
    return readFiles(window, files, read, (name, fraction) => {
      if (!progressLine || !progressLine.isConnected) {
        progressLine = element('p', 'note progress');
        progressLine.setAttribute('role', 'status');
        section.insertBefore(progressLine, section.querySelector('.part'));
      }
      progressLine.textContent = texts.merging(name, Math.floor(fraction * 100));
    });
  }).then((read) => {
    const result = store.mergeFiles(journal, storage, read);
    // The section drawn anew in a task of its own.
    return pause(window).then(() => {
      if (progressLine) progressLine.remove();
      progressLine = null;
      changed();
      return result;
    });
  });

  // --- The section.
  function element(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // A button a pointer leaves no focus on (the space bar stays the programs'); from the keyboard
  // it keeps it.
  function button(text, action, name) {
    const b = element('button', '', text);
    b.type = 'button';
    if (name) b.dataset.action = name;
    b.addEventListener('mousedown', (event) => { event.preventDefault(); });
    b.addEventListener('click', (event) => {
      if (event.detail > 0) b.blur();
      action(b);
    });
    return b;
  }

  const fileInput = document.createElement('input');
  fileInput.type = 'file';
  fileInput.multiple = true;
  fileInput.accept = '.csv,text/csv,text/plain';
  fileInput.tabIndex = -1;
  fileInput.style.display = 'none';
  fileInput.addEventListener('change', () => {
    const files = Array.prototype.slice.call(fileInput.files || []);
    fileInput.value = '';
    fileInput.blur();
    if (files.length) journal.merge(files);
  });
  document.body.appendChild(fileInput);

  function download(bytes, name, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: type }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => { URL.revokeObjectURL(link.href); }, 60000);
  }

  // The rows are the journal's own (checked as they came in); the names in them are escaped,
  // and the table goes in as text in one piece: a class's hundreds of runs at once. The mean's
  // cells are filled when the journal module has worked them out.
  // `means`: the mean of each sample, as the chart's notebook table gives it.
  function table(kind, means) {
    const columns = byKey[kind].columns;
    const html = ['<table><thead><tr><th>' + texts.TABLE_NUMBER + '</th><th class="actions"><span class="unseen">' + texts.DELETE_RUN + '</span></th>'];
    columns.forEach((c) => { html.push('<th>' + c + '</th>'); });
    html.push('</tr></thead><tbody>');
    const shown = journal.shown(kind);
    shown.forEach((row, index) => {
      const f = store.fieldsOf(row);
      const cells = [russianDate(f.date), f.time, escapeHtml(f.pupil), escapeHtml(f.computer)].concat(f.counts);
      html.push('<tr><th>' + (index + 1) + '</th><td class="actions"><button type="button" data-run="' +
                index + '" aria-label="' + texts.deleteRunLabel(index + 1) + '">' + texts.DELETE_RUN + '</button></td><td>' +
                cells.join('</td><td>') + '</td></tr>');
    });
    html.push('<tr class="mean"><th>' + texts.TABLE_MEAN + '</th><td class="actions"></td>');
    columns.forEach(() => { html.push('<td></td>'); });
    html.push('</tr></tbody></table>');
    const box = element('div', 'table');
    // It scrolls: focusable, so that arrow keys scroll it.
    box.tabIndex = 0;
    box.setAttribute('role', 'region');
    box.setAttribute('aria-label', texts.tableOfRuns(journal.rows[kind].length));
    box.innerHTML = html.join('');
    // One listener for the rows' buttons; a row is the journal's as it was drawn.
    const drawn = shown.slice();
    box.addEventListener('mousedown', (event) => { if (event.target.closest('button')) event.preventDefault(); });
    box.addEventListener('click', (event) => {
      const b = event.target.closest('button[data-run]');
      if (!b) return;
      if (event.detail > 0) b.blur(); else journal.focusUndo = true;
      journal.remove(kind, drawn[Number(b.dataset.run)]);
    });
    // The samples' columns are the last ones, after the date and the time.
    const cells = box.querySelectorAll('tr.mean td:not(.actions)');
    means.then((values) => {
      if (values.length !== 20) return;
      values.forEach((mean, i) => { cells[cells.length - values.length + i].textContent = mean; });
    }).catch(() => { /* the chart beside it says what went wrong */ });
    return box;
  }

  const escapeHtml = (text) => String(text).replace(/[&<>"']/g, (c) => '&#' + c.charCodeAt(0) + ';');
  const russianDate = (iso) => iso.slice(8, 10) + '.' + iso.slice(5, 7) + '.' + iso.slice(0, 4);

  // The choices under a part's chart: the lesson, whose runs are bold, and a pupil's new name.
  function choices(kind) {
    const box = element('div', 'controls choices');
    const view = journal.view[kind];
    const lessons = lessonsOf(kind);
    const select = (id, label, options, value, change) => {
      const l = element('label', '', label + ' ');
      l.htmlFor = id;
      const s = element('select', '');
      s.id = id;
      options.forEach(([v, text]) => {
        const o = element('option', '', text);
        o.value = v;
        s.appendChild(o);
      });
      s.value = value;
      s.addEventListener('change', () => { s.blur(); change(s.value); });
      box.appendChild(l);
      box.appendChild(s);
      return s;
    };
    const count = (lesson) => journal.rows[kind].filter((r) => r.slice(0, 10) === lesson).length;
    select('lesson-' + kind, texts.LESSON,
           [['', texts.allRuns(journal.rows[kind].length)]].concat(
             lessons.slice().reverse().map((d) => [d, texts.lessonOf(russianDate(d), count(d))])),
           journal.lesson(kind), (v) => { journal.setView(kind, { lesson: v }); });
    // Pupils and computers among the runs shown.
    const people = new Map();
    journal.rows[kind].forEach((r) => {
      const f = store.fieldsOf(r);
      const key = f.pupil + '\n' + f.computer;
      people.set(key, (people.get(key) || 0) + 1);
    });
    const pupils = Array.from(new Set(Array.from(people.keys()).map((k) => k.split('\n')[0]))).sort();
    select('bold-' + kind, texts.BOLD, [['', texts.NOBODY]].concat(pupils.map((p) => [p, p])),
           pupils.indexOf(view.bold) < 0 ? '' : view.bold, (v) => { journal.setView(kind, { bold: v }); });
    const whose = select('rename-' + kind, texts.RENAME, Array.from(people.keys()).sort().map((k) => {
      const [p, c] = k.split('\n');
      return [k, texts.pupilAt(p, c, people.get(k))];
    }), '', () => {});
    whose.value = whose.options.length ? whose.options[0].value : '';
    const name = element('input', 'pupil');
    name.type = 'text';
    name.id = 'rename-to-' + kind;
    name.maxLength = PUPIL_LONGEST;
    name.placeholder = texts.NEW_NAME;
    name.setAttribute('aria-label', texts.NEW_NAME);
    name.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') go.click();
      if (event.key === 'Escape') giveKeysBack(name);
    });
    box.appendChild(name);
    const go = button(texts.RENAME_DO, () => {
      const [p, c] = whose.value.split('\n');
      if (whose.value && cleanName(name.value)) journal.rename(kind, p, c, name.value);
    }, 'rename');
    box.appendChild(go);
    return box;
  }

  // From the keyboard, the focus goes along to the question's answers and back.
  function askFirst(b, question, yes, action) {
    const focused = document.activeElement === b;
    const ask = element('span', 'confirm');
    ask.appendChild(element('span', '', question));
    ask.appendChild(button(yes, action, 'yes'));
    const no = button(texts.CLEAR_NO, () => {
      ask.replaceWith(b);
      if (focused) b.focus();
    }, 'no');
    ask.appendChild(no);
    b.replaceWith(ask);
    if (focused) no.focus();
  }

  const svgParser = new window.DOMParser();
  const svgTexts = {};  // kind: the chart as the module drew it, for the downloads
  const parts = {};  // kind: {key, element}: a part stays as drawn while its runs stay the same

  // One experiment's part: heading, chart, "Скачать CSV", table. The chart comes from the
  // journal module; the table follows it, so that the chart shows first.
  function part(kind) {
    const experiment = byKey[kind];
    const box = element('div', 'part');
    box.dataset.kind = kind;
    const sheet = element('div', 'sheet');
    const lesson = journal.lesson(kind);
    sheet.appendChild(element('h3', '', lesson ? texts.lessonRunsOf(experiment.heading, russianDate(lesson), journal.shown(kind).length)
      : texts.runsOf(experiment.heading, journal.rows[kind].length)));
    const chart = element('div', 'chart');
    sheet.appendChild(chart);
    box.appendChild(sheet);
    box.appendChild(choices(kind));
    const controls = element('div', 'controls');
    const stem = experiment.file.replace(/\.csv$/, '') + (lesson ? ' ' + lesson : '');
    controls.appendChild(button(texts.DOWNLOAD_CSV, () => {
      journal.csv(kind).then((bytes) => { download(bytes, stem + '.csv', 'text/csv;charset=utf-8'); });
    }, 'csv'));
    controls.appendChild(button(texts.DOWNLOAD_SVG, () => {
      if (svgTexts[kind]) download(svgTexts[kind], stem + '.svg', 'image/svg+xml');
    }, 'svg'));
    controls.appendChild(button(texts.DOWNLOAD_PNG, () => {
      if (svgTexts[kind]) chartPng(window, svgTexts[kind]).then((png) => { download(png, stem + '.png', 'image/png'); });
    }, 'png'));
    controls.appendChild(button(texts.BOARD, () => {
      const svg = chart.querySelector('svg');
      if (svg) showBoard(window, page, ownIds(svg.cloneNode(true), 'board'));
    }, 'board'));
    controls.appendChild(button(texts.clearExperiment(experiment.name), (b) => {
      askFirst(b, texts.clearExperimentQuestion(experiment.name, journal.rows[kind].length), texts.CLEAR_YES,
               () => { journal.clearExperiment(kind); });
    }, 'clear'));
    box.appendChild(controls);
    if (journal.undo && journal.undo.kind === kind) {
      const fields = store.fieldsOf(journal.undo.row);
      const line = element('p', 'undo', texts.runDeleted(journal.undo.index + 1, russianDate(fields.date), fields.time) + ' ');
      line.setAttribute('role', 'status');
      const undoButton = line.appendChild(button(texts.UNDO, () => { journal.restore(); }, 'undo'));
      box.appendChild(line);
      // Deleted from the keyboard: the way back has the focus.
      if (journal.focusUndo) setTimeout(() => { undoButton.focus(); }, 0);
      journal.focusUndo = false;
    }
    // A class's hundreds of runs: the table folded, made when opened.
    const count = journal.shown(kind).length;
    const drawing = journal.chart(kind);
    // The table's means are the chart's own, from its notebook table.
    const means = drawing.then((svg) => (svg.match(/class="mean-cell"[^>]*>[^<]*</g) || []).map((cell) => cell.slice(cell.indexOf('>') + 1, -1)));
    if (count <= FOLD_TABLE_AFTER) {
      box.appendChild(table(kind, means));
    } else {
      const fold = element('details', 'runs');
      fold.appendChild(element('summary', '', texts.tableOfRuns(count)));
      fold.addEventListener('toggle', () => {
        if (fold.open && fold.children.length === 1) fold.appendChild(table(kind, means));
      });
      const summary = fold.firstChild;
      summary.addEventListener('mousedown', (event) => { event.preventDefault(); });
      box.appendChild(fold);
    }
    drawing.then((svg) => {
      svgTexts[kind] = svg;
      const doc = svgParser.parseFromString(svg, 'image/svg+xml');
      const drawn = ownIds(document.importNode(doc.documentElement, true), kind);
      // Its text alternative: the notebook table's means, sample by sample.
      drawn.setAttribute('role', 'img');
      drawn.setAttribute('aria-label', texts.chartOf(experiment.heading));
      chart.appendChild(drawn);
      means.then((values) => {
        drawn.setAttribute('aria-label', texts.chartOf(experiment.heading, experiment.columns.slice(-values.length), values));
      }).catch(() => {});
      showGlance();
      if (journal.onChart) journal.onChart(kind);
    }).catch((error) => {
      chart.appendChild(element('p', 'refused', texts.chartNotDrawn(error)));
    });
    return box;
  }

  function render() {
    const heading = element('h2', '', texts.JOURNAL);
    heading.id = 'journal-heading';
    const top = [heading];
    const any = experiments.some((e) => journal.rows[e.key].length > 0);
    top.push(element('p', 'note', any ? texts.JOURNAL_NOTE : texts.JOURNAL_EMPTY_NOTE));
    if (!journal.stored) {
      top.push(element('p', 'warning', texts.NOT_STORED));
    } else if (journal.full) {
      top.push(element('p', 'warning', texts.STORAGE_FULL));
    }
    top.push(pupilBox);
    const controls = element('div', 'controls');
    controls.appendChild(button(texts.ADD_FILES, () => { fileInput.click(); }));
    if (any) {
      controls.appendChild(button(texts.PRINT, () => { window.print(); }, 'print'));
      const count = experiments.reduce((n, e) => n + journal.rows[e.key].length, 0);
      controls.appendChild(button(texts.CLEAR, (b) => {
        askFirst(b, texts.clearQuestion(count), texts.CLEAR_YES, () => { journal.clear(); });
      }, 'clear-all'));
    }
    top.push(controls);
    journal.lines.forEach((line) => { top.push(element('p', line.refused ? 'refused' : 'note', line.text)); });
    experiments.forEach(({ key: kind }) => {
      const rows = journal.rows[kind];
      const undo = journal.undo && journal.undo.kind === kind ? journal.undo.row : '';
      const key = [journal.generation, journal.cleared[kind], rows.length, rows[0], rows[rows.length - 1],
                   journal.removed[kind].length, undo, journal.lesson(kind), journal.view[kind].bold,
                   journal.renames].join('\n');
      if (!journal.rows[kind].length) {
        delete parts[kind];
      } else if (!parts[kind] || parts[kind].key !== key) {
        parts[kind] = { key: key, element: part(kind) };
      }
      if (parts[kind]) top.push(parts[kind].element);
    });
    section.replaceChildren(...top);
    showGlance();
  }

  // A run's date and time as one sortable text: "20261224174601", from "24.12.2026;17:46:01"
  // or "2026-12-24;17:46:01".
  function stampOf(row) {
    const [date, time] = row.split(';');
    const d = date.indexOf('-') > 0 ? date.split('-') : date.split('.').reverse();
    return d.map((field) => field.padStart(2, '0')).join('') + (time || '').replace(/:/g, '').padStart(6, '0');
  }
  function newestKind() {
    let newest = '', kind = null;
    experiments.forEach((e) => {
      journal.rows[e.key].forEach((row) => {
        const stamp = stampOf(row);
        if (stamp > newest) {
          newest = stamp;
          kind = e.key;
        }
      });
    });
    return kind;
  }

  // The room below the picture and its keys (a tablet held upright) shows the chart of the
  // newest runs; a tap on it leads down to the section.
  const GLANCE_SMALLEST = 160;
  let glance = null;
  function showGlance() {
    const box = page.spare;
    const kind = box && box.height >= GLANCE_SMALLEST ? newestKind() : null;
    const svg = kind && parts[kind] ? parts[kind].element.querySelector('.chart svg') : null;
    if (!svg) {
      if (glance) glance.remove();
      glance = null;
      return;
    }
    if (!glance) {
      glance = element('button', '');
      glance.id = 'glance';
      glance.type = 'button';
      glance.tabIndex = -1;
      glance.addEventListener('mousedown', (event) => { event.preventDefault(); });
      glance.addEventListener('click', () => { section.scrollIntoView({ behavior: 'smooth' }); });
      document.getElementById('screen').appendChild(glance);
    }
    glance.setAttribute('aria-label', texts.GLANCE + byKey[kind].heading);
    glance.dataset.kind = kind;
    glance.replaceChildren(ownIds(svg.cloneNode(true), 'glance'));
    const margin = 10;
    glance.style.left = box.left + margin + 'px';
    glance.style.top = box.top + 'px';
    glance.style.width = Math.max(0, box.width - 2 * margin) + 'px';
    glance.style.height = Math.max(0, box.height - margin) + 'px';
  }
  page.onSpare = showGlance;

  // The name's field in the section, made once: it keeps what is being typed across renders.
  const pupilBox = element('p', 'pupil-box');
  const pupilLabel = element('label', '', texts.PUPIL);
  pupilLabel.htmlFor = 'journal-pupil';
  pupilBox.appendChild(pupilLabel);
  pupilBox.appendChild(pupilField('journal-pupil'));
  pupilBox.appendChild(element('span', 'note', texts.PUPIL_NOTE));

  // A way down to the section from the bar under the picture, and the name's field beside the
  // picture's buttons.
  const bar = document.getElementById('bar');
  if (bar) {
    const barField = pupilField('bar-pupil');
    barField.setAttribute('aria-label', texts.PUPIL);
    barField.title = texts.PUPIL;
    bar.insertBefore(barField, document.getElementById('status'));
    const link = element('a', 'to-journal', texts.TO_JOURNAL);
    link.href = '#journal';
    link.addEventListener('mousedown', (event) => { event.preventDefault(); });
    link.addEventListener('click', (event) => {
      event.preventDefault();
      section.scrollIntoView({ behavior: 'smooth' });
    });
    bar.insertBefore(link, document.getElementById('status'));
  }

  // What is stored, read and drawn when the page calls for it: after the program's first
  // picture. Anything done with the journal before that reads what is stored first.
  let loaded = false;
  return () => {
    if (loaded) return;
    loaded = true;
    store.checkStorage(journal, storage);
    store.sync(journal, storage);
    render();
  };
}
