// Every text the page's script writes for the user: the support check's message, the bar's
// status line, the end of the work, the experiment's on-screen keys and the journal's section.
// The page's fixed texts (its title, the bar's buttons, the end panel, the message's first
// lines) are in the shell's markup, page/shell.html: the shell and this module are the page's
// two places for its texts. Besides them only the programs' tables (the experiments' headings,
// the menu's keys) and a browser's own words in an error. The support check reads this module
// too: in the syntax of the oldest browser.

// --- The support check: what the browser lacks, besides the features named as they are.
export var MISSING_CANVAS = 'двумерного холста (canvas 2D)';
export var MISSING_PAGE_SCRIPT = 'программы страницы (файл повреждён или не загрузился)';
export function missing(parts) {
  return 'Ему не хватает: ' + parts.join(', ') + '.';
}

// --- A program that cannot start: why, and what to do.
export var CSP_REFUSED = 'Правила сайта, с которого открыта страница (Content-Security-Policy), запрещают ' +
  'браузеру запускать WebAssembly, а без него программы не работают.';
export var CSP_ADVICE = 'Браузер тут ни при чём. Откройте файл poplab.html прямо с диска или попросите ' +
  'администратора сайта разрешить WebAssembly (\'wasm-unsafe-eval\').';
export function notStarted(error) {
  return 'Не удалось запустить программу: ' + error;
}

// --- The page's title once the work is over.
export var WORK_ENDED = 'Работа окончена';

// --- Said to a screen reader once a finished run is in the journal.
export var RUN_KEPT = 'Опыт записан в журнал';

// --- The bar's status line after a screenshot.
export function screenshotGiven(fileName) {
  return 'снимок передан браузеру: ' + fileName;
}
export function screenshotNotMade(error) {
  return 'снимок не сделан: ' + error;
}

// --- An experiment's on-screen keys.
export var SPACE_KEY = 'Пробел';
export var OTHER_KEY = 'Другая клавиша';

// --- The journal's section.
export var JOURNAL = 'Журнал опытов';
export var TO_JOURNAL = 'Журнал опытов ↓';
export var JOURNAL_NOTE = 'Каждый опыт, доведённый до 20-й пробы, записан здесь. Файлы CSV учеников (с компьютера ' +
  'или со страницы) можно добавить сюда: получится общий график класса.';
export var JOURNAL_EMPTY_NOTE = 'Здесь появится каждый опыт, доведённый до 20-й пробы: график, таблица и файл CSV ' +
  'для электронной таблицы. Учитель может собрать сюда файлы CSV всех учеников.';
export var NOT_STORED = 'Браузер не даёт сохранять данные: журнал хранится, только пока открыта эта страница. ' +
  'Скачайте CSV, чтобы не потерять опыты.';
export var ADD_FILES = 'Добавить из файлов…';
export var CLEAR = 'Очистить журнал';
export function clearQuestion(count) {
  return 'Удалить из журнала все опыты (' + count + ')?';
}
export function clearExperiment(name) {
  return 'Очистить «' + name + '»';
}
export function clearExperimentQuestion(name, count) {
  return 'Удалить все опыты «' + name + '» (' + count + ')?';
}
export var PRINT = 'Печать';
export var PUPIL = 'Ученик или группа';
export var PUPIL_PLACEHOLDER = 'Ученик или группа';
export var PUPIL_NOTE = 'записывается в каждый опыт этой страницы';
export var DOWNLOAD_SVG = 'Скачать график (SVG)';
export var DOWNLOAD_PNG = 'Скачать график (PNG)';
export var BOARD = 'График во весь экран';
export var BOARD_CLOSE = 'Закрыть (Esc)';
export var DELETE_RUN = 'Удалить';
export var UNDO = 'Вернуть';
export function runDeleted(number, date, time) {
  return 'Опыт № ' + number + ' (' + date + ' ' + time + ') удалён.';
}
export function deleteRunLabel(number) {
  return 'Удалить опыт № ' + number;
}
export var STORAGE_FULL = 'Журнал больше, чем браузер может сохранить: он хранится, только пока открыта эта ' +
  'страница. Скачайте CSV, чтобы не потерять опыты.';
export var GLANCE = 'Последний опыт в журнале: ';
export var LESSON = 'Урок:';
export function allRuns(count) {
  return 'все опыты (' + count + ')';
}
export function lessonOf(date, count) {
  return date + ' (' + count + ')';
}
export function lessonRunsOf(heading, date, count) {
  return heading + ', урок ' + date + ': опытов ' + count;
}
export var BOLD = 'Выделить:';
export var NOBODY = 'никого';
export var RENAME = 'Переименовать:';
export function pupilAt(pupil, computer, count) {
  return pupil + (computer ? ' — ' + computer : '') + ' (' + count + ')';
}
export var NEW_NAME = 'новое имя';
export var RENAME_DO = 'Переименовать';
export function browserName(number) {
  return 'браузер' + (number ? ' ' + number : '');
}

// --- The bar's status line when a run is kept.
export function runKept(name, number) {
  return 'опыт записан в журнал: ' + name + ', опыт ' + number;
}
export function runKeptForNow(name, number) {
  return 'опыт записан в журнал только до закрытия страницы (браузер не даёт его сохранить): ' + name +
    ', опыт ' + number;
}
export function runNotKept(name) {
  return 'опыт не записан в журнал: ' + name + ' (страница не знает такого опыта)';
}
export var CLEAR_YES = 'Да, очистить';
export var CLEAR_NO = 'Отмена';
export var DOWNLOAD_CSV = 'Скачать CSV';
export var TABLE_NUMBER = '№';
export var TABLE_MEAN = 'Среднее';
export function runsOf(heading, count) {
  return heading + ': опытов ' + count;
}
export function tableOfRuns(count) {
  return 'Таблица опытов (' + count + ')';
}
// The chart's text alternative: what it shows, and the mean of each sample.
export function chartOf(heading, columns, means) {
  var text = 'График класса: ' + heading;
  if (means) text += '; средние: ' + means.map(function (m, i) { return columns[i] + ' — ' + m; }).join(', ');
  return text;
}
export function chartNotDrawn(error) {
  return 'График не удалось нарисовать: ' + error;
}

// --- What a merge of files did.
export function merged(added, present, files) {
  return 'Добавлено опытов: ' + added + (present ? ', уже были в журнале: ' + present : '') +
    ' (файлов: ' + files + ').';
}
export function tooLarge(fileName, megabytes, largest) {
  if (megabytes === undefined) return '«' + fileName + '»: слишком большой файл, это не журнал опытов; журнал не изменён.';
  return '«' + fileName + '»: файл ' + megabytes + ' МБ, а страница принимает файлы до ' + largest +
    ' МБ; журнал не изменён. Разделите файл в электронной таблице.';
}
export function merging(fileName, percent) {
  return 'Добавляется «' + fileName + '»: ' + percent + ' %';
}
function lineProblem(p) {
  return 'строка ' + p.line + ': ' + p.what;
}
export function notAJournal(fileName, problem) {
  return '«' + fileName + '»: это не журнал опытов' + (problem ? ' (' + lineProblem(problem) + ')' : '') +
    '; журнал не изменён.';
}
// The first few lines of a file that were passed over, and how many more.
export function linesNotRead(fileName, problems) {
  var shown = problems.slice(0, 3).map(lineProblem).join('; ');
  var more = problems.length > 3 ? '; и ещё строк: ' + (problems.length - 3) : '';
  return '«' + fileName + '»: не прочитаны ' + shown + more + '.';
}
