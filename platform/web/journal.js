// The lesson's journal in the page: every finished run kept in the browser, a part for each
// experiment with the class's chart, a table of the runs and their mean, the desktop's CSV to
// download, CSV files (the desktop's or other pages') to merge in, and a way to clear it all.
//
// Runs are kept as the CSV's own rows ("23.12.2026;17:46:01;6;7;..."), made and checked by the
// program's journal module; a file's text never reaches the page except as such rows. Several
// tabs share one journal in localStorage: each writes the union of what is stored and what it
// added, and a clear starts a new generation that the others follow.
(function () {
  'use strict';
  var page = window.poplab;
  var section = document.getElementById('journal');
  if (!page || !section) return;

  var STORAGE_KEY = 'poplab.journal';
  var KINDS = ['daphnia', 'microbes'];
  var NAMES = {
    daphnia: { title: 'Дафнии', heading: 'Дафнии (20 суток)', sample: 'День', file: 'Дафнии.csv' },
    microbes: { title: 'Бактерии', heading: 'Бактерии (20 часов)', sample: 'Час', file: 'Бактерии.csv' }
  };
  var LARGEST_FILE = 64 << 20;
  var FOLD_TABLE_AFTER = 40;  // runs; a longer table is folded until asked for

  var journal = {
    rows: { daphnia: [], microbes: [] },   // in the order kept
    seen: { daphnia: new Set(), microbes: new Set() },
    added: [],                              // {kind, row} this tab added in this generation
    generation: '',
    stored: true,                           // false: the browser refuses storage
    lines: [],                              // what the last merge says
    onChange: null                          // for tests and measurements
  };
  page.journal = journal;

  // --- Storage.
  function readStored() {
    try {
      var text = window.localStorage.getItem(STORAGE_KEY);
      var value = text ? JSON.parse(text) : null;
      if (value && typeof value === 'object') return value;
    } catch (e) {
      if (!(e instanceof SyntaxError)) journal.stored = false;
    }
    return null;
  }

  function writeStored() {
    if (!journal.stored) return;
    try {
      window.localStorage.setItem(STORAGE_KEY, JSON.stringify({
        generation: journal.generation, daphnia: journal.rows.daphnia, microbes: journal.rows.microbes
      }));
    } catch (e) {
      journal.stored = false;
    }
  }

  function addRow(kind, row) {
    if (typeof row !== 'string' || !/^[0-9.:;-]+$/.test(row) || journal.seen[kind].has(row)) return false;
    journal.seen[kind].add(row);
    journal.rows[kind].push(row);
    return true;
  }

  function resetTo(stored) {
    journal.generation = (stored && typeof stored.generation === 'string') ? stored.generation : '';
    KINDS.forEach(function (kind) {
      journal.rows[kind] = [];
      journal.seen[kind] = new Set();
      var rows = stored && Array.isArray(stored[kind]) ? stored[kind] : [];
      rows.forEach(function (row) { addRow(kind, row); });
    });
  }

  // Takes what is stored; puts back what this tab added that another tab's write dropped.
  function sync() {
    if (!journal.stored) return;
    var stored = readStored();
    if (!journal.stored) return;
    var storedGeneration = stored && typeof stored.generation === 'string' ? stored.generation : '';
    if (storedGeneration !== journal.generation) journal.added = [];  // cleared elsewhere
    resetTo(stored);
    var missing = false;
    journal.added.forEach(function (a) { if (addRow(a.kind, a.row)) missing = true; });
    if (missing) writeStored();
  }

  function changed() {
    render();
    if (journal.onChange) journal.onChange();
  }

  // A run finished in this page's program, as the CSV row the program made.
  journal.keep = function (kind, row) {
    if (!NAMES[kind]) return;
    sync();
    if (addRow(kind, row)) journal.added.push({ kind: kind, row: row });
    writeStored();
    changed();
  };

  journal.clear = function () {
    journal.generation = Date.now().toString(36) + Math.random().toString(36).slice(2);
    journal.added = [];
    resetTo({ generation: journal.generation });
    journal.lines = [];
    writeStored();
    changed();
  };

  window.addEventListener('storage', function (event) {
    if (event.key !== STORAGE_KEY && event.key !== null) return;
    sync();
    changed();
  });

  // --- The journal module of the program, in an instance of its own that runs no program.
  var helper = null;
  function module() {
    if (!helper) {
      helper = createPoplab({ noInitialRun: true, poplabPage: page, print: function () {}, printErr: function () {} });
    }
    return helper;
  }

  var encoder = new TextEncoder(), decoder = new TextDecoder();
  function ask(m, fn, text, arg) {
    var bytes = encoder.encode(text);
    m.HEAPU8.set(bytes, m._poplab_journal_room(bytes.length));
    var at = fn(arg);
    return m.HEAPU8.slice(at, at + m._poplab_journal_answer_size());
  }
  function kindIndex(kind) { return kind === 'microbes' ? 1 : 0; }
  function rowsText(kind) { return journal.rows[kind].join('\n') + '\n'; }

  journal.csv = function (kind) {
    return module().then(function (m) { return ask(m, m._poplab_journal_csv, rowsText(kind), kindIndex(kind)); });
  };
  journal.chart = function (kind) {
    return module().then(function (m) {
      return decoder.decode(ask(m, m._poplab_journal_chart, rowsText(kind), kindIndex(kind)));
    });
  };

  // Merges journal files: each one read by the journal module; a run already here is not added
  // again; a file that is no journal changes nothing and is said.
  journal.merge = function (files) {
    return module().then(function (m) {
      return Promise.all(Array.prototype.map.call(files, function (file) {
        if (file.size > LARGEST_FILE) return Promise.resolve({ name: file.name, tooLarge: true });
        return file.text().then(function (text) { return { name: file.name, text: text }; });
      })).then(function (read) {
        sync();
        var added = 0, present = 0, refused = [];
        read.forEach(function (f) {
          if (f.tooLarge) {
            refused.push('«' + f.name + '»: слишком большой файл, это не журнал опытов; журнал не изменён.');
            return;
          }
          var lines = decoder.decode(ask(m, m._poplab_journal_read, f.text)).split('\n');
          var kind = lines[0];
          if (!NAMES[kind]) {
            refused.push('«' + f.name + '»: это не журнал опытов; журнал не изменён.');
            return;
          }
          for (var i = 1; i < lines.length; ++i) {
            if (!lines[i]) continue;
            if (addRow(kind, lines[i])) {
              journal.added.push({ kind: kind, row: lines[i] });
              ++added;
            } else {
              ++present;
            }
          }
        });
        writeStored();
        journal.lines = [];
        var taken = read.length - refused.length;
        if (taken > 0) {
          journal.lines.push({ text: 'Добавлено опытов: ' + added + (present ? ', уже были в журнале: ' + present : '') +
                               ' (файлов: ' + taken + ').', refused: false });
        }
        refused.forEach(function (text) { journal.lines.push({ text: text, refused: true }); });
        changed();
        return { added: added, present: present, refused: refused.length };
      });
    });
  };

  // --- The section.
  function element(tag, className, text) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // A button that never keeps the focus: the space bar belongs to the programs.
  function button(text, action) {
    var b = element('button', '', text);
    b.type = 'button';
    b.tabIndex = -1;
    b.addEventListener('mousedown', function (event) { event.preventDefault(); });
    b.addEventListener('click', function () { b.blur(); action(b); });
    return b;
  }

  var fileInput = document.createElement('input');
  fileInput.type = 'file';
  fileInput.multiple = true;
  fileInput.accept = '.csv,text/csv,text/plain';
  fileInput.tabIndex = -1;
  fileInput.style.display = 'none';
  fileInput.addEventListener('change', function () {
    var files = Array.prototype.slice.call(fileInput.files || []);
    fileInput.value = '';
    fileInput.blur();
    if (files.length) journal.merge(files);
  });
  document.body.appendChild(fileInput);

  function two(n) { return (n < 10 ? '0' : '') + n; }
  function decimal(v) { return (Math.round(v * 10) / 10).toFixed(1).replace('.', ','); }

  function download(bytes, name, type) {
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: type }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
  }

  // The rows are the journal's own (digits, ".", ":" and ";" only, checked as they came in),
  // so they go into the table as text in one piece: a class's hundreds of runs at once.
  function table(kind) {
    var rows = journal.rows[kind];
    var sums = new Array(20).fill(0);
    var html = ['<table><thead><tr><th>№</th><th>Дата</th><th>Время</th>'];
    for (var n = 1; n <= 20; ++n) html.push('<th>' + NAMES[kind].sample + ' ' + n + '</th>');
    html.push('</tr></thead><tbody>');
    rows.forEach(function (row, index) {
      var cells = row.split(';');
      for (var i = 2; i < 22; ++i) sums[i - 2] += Number(cells[i]);
      html.push('<tr><th>' + (index + 1) + '</th><td>' + cells.slice(0, 22).join('</td><td>') + '</td></tr>');
    });
    html.push('<tr class="mean"><th>Среднее</th><td></td><td></td>');
    sums.forEach(function (s) { html.push('<td>' + decimal(s / rows.length) + '</td>'); });
    html.push('</tr></tbody></table>');
    var box = element('div', 'table');
    box.innerHTML = html.join('');
    return box;
  }

  var svgParser = new DOMParser();
  var parts = {};  // kind: {key, element}: a part stays as drawn while its runs stay the same

  // One experiment's part: heading, chart, "Скачать CSV", table. The chart comes from the
  // journal module; the table follows it, so that the chart shows first.
  function part(kind) {
    var box = element('div', 'part');
    box.dataset.kind = kind;
    box.appendChild(element('h3', '', NAMES[kind].heading + ': опытов ' + journal.rows[kind].length));
    var chart = element('div', 'chart');
    box.appendChild(chart);
    var controls = element('div', 'controls');
    controls.appendChild(button('Скачать CSV', function () {
      journal.csv(kind).then(function (bytes) { download(bytes, NAMES[kind].file, 'text/csv;charset=utf-8'); });
    }));
    box.appendChild(controls);
    // A class's hundreds of runs: the table folded, made when opened.
    var count = journal.rows[kind].length;
    if (count <= FOLD_TABLE_AFTER) {
      box.appendChild(table(kind));
    } else {
      var fold = element('details', 'runs');
      fold.appendChild(element('summary', '', 'Таблица опытов (' + count + ')'));
      fold.addEventListener('toggle', function () {
        if (fold.open && fold.children.length === 1) fold.appendChild(table(kind));
      });
      var summary = fold.firstChild;
      summary.tabIndex = -1;
      summary.addEventListener('mousedown', function (event) { event.preventDefault(); });
      box.appendChild(fold);
    }
    journal.chart(kind).then(function (svg) {
      var doc = svgParser.parseFromString(svg, 'image/svg+xml');
      chart.appendChild(document.importNode(doc.documentElement, true));
      if (journal.onChart) journal.onChart(kind);
    }).catch(function (error) {
      chart.appendChild(element('p', 'refused', 'График не удалось нарисовать: ' + error));
    });
    return box;
  }

  function render() {
    var heading = element('h2', '', 'Журнал опытов');
    heading.id = 'journal-heading';
    var top = [heading];
    var any = journal.rows.daphnia.length + journal.rows.microbes.length > 0;
    top.push(element('p', 'note', any
      ? 'Каждый опыт, доведённый до 20-й пробы, записан здесь. Файлы CSV учеников (с компьютера или со страницы) ' +
        'можно добавить сюда: получится общий график класса.'
      : 'Здесь появится каждый опыт, доведённый до 20-й пробы: график, таблица и файл CSV для электронной таблицы. ' +
        'Учитель может собрать сюда файлы CSV всех учеников.'));
    if (!journal.stored) {
      top.push(element('p', 'warning',
        'Браузер не даёт сохранять данные: журнал хранится, только пока открыта эта страница. Скачайте CSV, чтобы не потерять опыты.'));
    }
    var controls = element('div', 'controls');
    controls.appendChild(button('Добавить из файлов…', function () { fileInput.click(); }));
    if (any) {
      controls.appendChild(button('Очистить журнал', function (b) {
        var ask = element('span', 'confirm');
        ask.appendChild(element('span', '', 'Удалить из журнала все опыты?'));
        ask.appendChild(button('Да, очистить', function () { journal.clear(); }));
        ask.appendChild(button('Отмена', function () { ask.replaceWith(b); }));
        b.replaceWith(ask);
      }));
    }
    top.push(controls);
    journal.lines.forEach(function (line) { top.push(element('p', line.refused ? 'refused' : 'note', line.text)); });
    KINDS.forEach(function (kind) {
      var key = journal.generation + ':' + journal.rows[kind].length;
      if (!journal.rows[kind].length) {
        delete parts[kind];
      } else if (!parts[kind] || parts[kind].key !== key) {
        parts[kind] = { key: key, element: part(kind) };
      }
      if (parts[kind]) top.push(parts[kind].element);
    });
    section.replaceChildren.apply(section, top);
  }

  // A way down to the section from the bar under the picture.
  var bar = document.getElementById('bar');
  if (bar) {
    var link = element('a', 'to-journal', 'Журнал опытов ↓');
    link.href = '#journal';
    link.tabIndex = -1;
    link.addEventListener('mousedown', function (event) { event.preventDefault(); });
    link.addEventListener('click', function (event) {
      event.preventDefault();
      section.scrollIntoView({ behavior: 'smooth' });
    });
    bar.insertBefore(link, document.getElementById('status'));
  }

  try {
    window.localStorage.getItem(STORAGE_KEY);
  } catch (e) {
    journal.stored = false;
  }
  sync();
  render();
})();
