// The lesson's journal in the page: every finished run kept in the browser (journalStore.js),
// a part for each experiment with the class's chart, a table of the runs and their mean, the
// desktop's CSV to download, CSV files (the desktop's or other pages') to merge in, and a way to
// clear it all. The chart, the CSV, the means and the reading of files are the program's
// journal module's, in an instance of its own that runs no program.
import * as boundary from '../../platform/web/script/boundary.js';
import * as texts from '../../platform/web/script/texts.js';
import * as store from './journalStore.js';

const LARGEST_FILE = 64 << 20;
const FOLD_TABLE_AFTER = 40;  // runs; a longer table is folded until asked for

// `host`: the browser host's page and the programs' imports; `experiments`: each one's key,
// heading, CSV file name and table columns, in the order the section shows them.
export function startJournal(window, host, experiments) {
  const document = window.document;
  const page = host.page;
  const section = document.getElementById('journal');
  if (!section) return;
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

  journal.keep = (kind, row) => {
    if (store.keepRun(journal, storage, kind, row)) changed();
  };

  journal.clear = () => {
    store.clearAll(journal, storage, Date.now().toString(36) + Math.random().toString(36).slice(2));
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
      helper = createPoplab({ noInitialRun: true, poplabImports: host.imports, print: () => {}, printErr: () => {} });
    }
    return helper;
  }

  journal.csv = (kind) => module().then((m) => boundary.journalCsv(m, kind, journal.rows[kind]));
  journal.chart = (kind) => module().then((m) => boundary.journalChart(m, kind, journal.rows[kind]));
  journal.means = (kind) => module().then((m) => boundary.journalMeans(m, kind, journal.rows[kind]));

  // Merges journal files: each one read by the journal module; a run already here is not added
  // again; a file that is no journal changes nothing and is said.
  journal.merge = (files) => module().then((m) => Promise.all(Array.prototype.map.call(files, (file) => {
    if (file.size > LARGEST_FILE) return Promise.resolve({ name: file.name, tooLarge: true });
    return file.text().then((text) => ({ name: file.name, text: text }));
  })).then((read) => {
    const result = store.mergeFiles(journal, storage, read.map((f) => {
      if (f.tooLarge) return f;
      const answer = boundary.journalRead(m, f.text);
      return { name: f.name, experiment: answer.experiment, rows: answer.rows };
    }));
    changed();
    return result;
  }));

  // --- The section.
  function element(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // A button a pointer leaves no focus on (the space bar stays the programs'); from the keyboard
  // it keeps it.
  function button(text, action) {
    const b = element('button', '', text);
    b.type = 'button';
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

  // The rows are the journal's own (digits, ".", ":" and ";" only, checked as they came in), so
  // they go into the table as text in one piece: a class's hundreds of runs at once. The mean's
  // cells are filled when the journal module has worked them out.
  function table(kind) {
    const columns = byKey[kind].columns;
    const html = ['<table><thead><tr><th>' + texts.TABLE_NUMBER + '</th>'];
    columns.forEach((c) => { html.push('<th>' + c + '</th>'); });
    html.push('</tr></thead><tbody>');
    journal.rows[kind].forEach((row, index) => {
      html.push('<tr><th>' + (index + 1) + '</th><td>' + row.split(';').slice(0, columns.length).join('</td><td>') +
                '</td></tr>');
    });
    html.push('<tr class="mean"><th>' + texts.TABLE_MEAN + '</th>');
    columns.forEach(() => { html.push('<td></td>'); });
    html.push('</tr></tbody></table>');
    const box = element('div', 'table');
    // It scrolls: focusable, so that arrow keys scroll it.
    box.tabIndex = 0;
    box.setAttribute('role', 'region');
    box.setAttribute('aria-label', texts.tableOfRuns(journal.rows[kind].length));
    box.innerHTML = html.join('');
    // The samples' columns are the last ones, after the date and the time.
    const cells = box.querySelectorAll('tr.mean td');
    journal.means(kind).then((means) => {
      means.forEach((mean, i) => { cells[cells.length - means.length + i].textContent = mean; });
    }).catch(() => { /* the chart beside it says what went wrong */ });
    return box;
  }

  const svgParser = new window.DOMParser();
  const parts = {};  // kind: {key, element}: a part stays as drawn while its runs stay the same

  // One experiment's part: heading, chart, "Скачать CSV", table. The chart comes from the
  // journal module; the table follows it, so that the chart shows first.
  function part(kind) {
    const experiment = byKey[kind];
    const box = element('div', 'part');
    box.dataset.kind = kind;
    box.appendChild(element('h3', '', texts.runsOf(experiment.heading, journal.rows[kind].length)));
    const chart = element('div', 'chart');
    box.appendChild(chart);
    const controls = element('div', 'controls');
    controls.appendChild(button(texts.DOWNLOAD_CSV, () => {
      journal.csv(kind).then((bytes) => { download(bytes, experiment.file, 'text/csv;charset=utf-8'); });
    }));
    box.appendChild(controls);
    // A class's hundreds of runs: the table folded, made when opened.
    const count = journal.rows[kind].length;
    if (count <= FOLD_TABLE_AFTER) {
      box.appendChild(table(kind));
    } else {
      const fold = element('details', 'runs');
      fold.appendChild(element('summary', '', texts.tableOfRuns(count)));
      fold.addEventListener('toggle', () => {
        if (fold.open && fold.children.length === 1) fold.appendChild(table(kind));
      });
      const summary = fold.firstChild;
      summary.addEventListener('mousedown', (event) => { event.preventDefault(); });
      box.appendChild(fold);
    }
    journal.chart(kind).then((svg) => {
      const doc = svgParser.parseFromString(svg, 'image/svg+xml');
      const drawn = document.importNode(doc.documentElement, true);
      // Its text alternative: the table's means, sample by sample.
      drawn.setAttribute('role', 'img');
      drawn.setAttribute('aria-label', texts.chartOf(experiment.heading));
      chart.appendChild(drawn);
      journal.means(kind).then((means) => {
        drawn.setAttribute('aria-label', texts.chartOf(experiment.heading, experiment.columns.slice(-means.length), means));
      }).catch(() => {});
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
    }
    const controls = element('div', 'controls');
    controls.appendChild(button(texts.ADD_FILES, () => { fileInput.click(); }));
    if (any) {
      controls.appendChild(button(texts.CLEAR, (b) => {
        // From the keyboard, the focus goes along to the question's answers and back.
        const focused = document.activeElement === b;
        const ask = element('span', 'confirm');
        ask.appendChild(element('span', '', texts.CLEAR_QUESTION));
        ask.appendChild(button(texts.CLEAR_YES, () => { journal.clear(); }));
        const no = button(texts.CLEAR_NO, () => {
          ask.replaceWith(b);
          if (focused) b.focus();
        });
        ask.appendChild(no);
        b.replaceWith(ask);
        if (focused) no.focus();
      }));
    }
    top.push(controls);
    journal.lines.forEach((line) => { top.push(element('p', line.refused ? 'refused' : 'note', line.text)); });
    experiments.forEach(({ key: kind }) => {
      const key = journal.generation + ':' + journal.rows[kind].length;
      if (!journal.rows[kind].length) {
        delete parts[kind];
      } else if (!parts[kind] || parts[kind].key !== key) {
        parts[kind] = { key: key, element: part(kind) };
      }
      if (parts[kind]) top.push(parts[kind].element);
    });
    section.replaceChildren(...top);
  }

  // A way down to the section from the bar under the picture.
  const bar = document.getElementById('bar');
  if (bar) {
    const link = element('a', 'to-journal', texts.TO_JOURNAL);
    link.href = '#journal';
    link.addEventListener('mousedown', (event) => { event.preventDefault(); });
    link.addEventListener('click', (event) => {
      event.preventDefault();
      section.scrollIntoView({ behavior: 'smooth' });
    });
    bar.insertBefore(link, document.getElementById('status'));
  }

  store.checkStorage(journal, storage);
  store.sync(journal, storage);
  render();
}
