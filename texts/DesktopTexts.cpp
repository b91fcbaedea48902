/*
 * Turns error numbers, enum values and names into the Russian notices about screenshots and the
 * journal, an English log line, and terminal lines in either language. The functions share no
 * state: each result is built from the arguments alone, apart from the system's wording that
 * strerror supplies for some errors. The "not saved" and "not kept" sentences take their reason
 * from a separate function, so one errno group is worded in one place. No text ends in a newline;
 * whoever prints it adds that.
 */
#include "texts/DesktopTexts.h"

#include <cerrno>
#include <cstring>

namespace poplab::texts {

std::string screenshotSaved(std::string_view fileName) { return "снимок сохранён: " + std::string(fileName); }

std::string screenshotNotSaved(int error) { return "снимок не сохранён: " + screenshotFailureForUser(error); }

// Unlisted codes fall through to strerror, whose words follow the process locale, so the Russian
// phrase may carry English inside its brackets.
std::string screenshotFailureForUser(int error) {
  switch (error) {
    case ENOSPC:
#ifdef EDQUOT  // not every system has quotas
    case EDQUOT:
#endif
    case EFBIG:
      return "нет места на диске";
    case ENOENT:
    case ENOTDIR:
      return "нет папки для снимков";
    case EACCES:
    case EPERM:
      return "нет права записи в папку";
    case EROFS:
      return "диск только для чтения";
    case EEXIST:
      return "все имена на эту секунду заняты";
    default:
      return std::string("ошибка записи (") + std::strerror(error) + ")";
  }
}

// The plain system text for EEXIST would speak of one existing file, while here it means that no
// name was left to try.
std::string screenshotFailureForLog(int error) {
  if (error == EEXIST) return "every name for this second is taken";
  return std::strerror(error);
}

std::string screenshotNotSavedLog(std::string_view program, std::string_view folder, int error) {
  return std::string(program) + ": screenshot not saved in " + std::string(folder) + ": " +
         screenshotFailureForLog(error);
}

namespace {

// Gives a predicate that reads on from the first file's name. The views point at literals, so they
// stay valid after the call; None gives an empty view.
std::string_view besideWhy(JournalBeside beside) {
  switch (beside) {
    case JournalBeside::NotAPlainFile:
      return "не обычный файл";
    case JournalBeside::OpenInAnotherProgram:
      return "открыт в другой программе";
    case JournalBeside::TooLarge:
      return "слишком велик";
    case JournalBeside::NotAJournal:
      return "не читается как журнал";
    case JournalBeside::NotWritable:
      return "закрыт для записи";
    case JournalBeside::None:
      break;
  }
  return {};
}

}  // namespace

// With "b", TooLarge, "a", ENOSPC and no reason this gives "опыт записан в журнал: b (новый файл:
// a слишком велик); график не обновлён: нет места на диске". The reason is used only when beside
// is not None. The window test looks for the opening words in the title, so they must stay first.
std::string journalKept(std::string_view fileName, JournalBeside beside, std::string_view firstFile,
                        int chartError, std::string_view reason) {
  std::string text = "опыт записан в журнал: " + std::string(fileName);
  if (beside != JournalBeside::None) {
    text += " (новый файл: " + std::string(firstFile) + " " + std::string(besideWhy(beside));
    if (!reason.empty()) text += ": " + std::string(reason);
    text += ")";
  }
  // Zero means no chart error; any other value is only appended, because the run itself is already
  // recorded.
  if (chartError) text += "; график не обновлён: " + journalProblem(chartError);
  return text;
}

std::string journalNotKept(int error) { return "опыт не записан в журнал: " + journalProblem(error); }

// Also words chart errors for journalKept. EEXIST counts as a missing folder here, unlike in the
// screenshot texts, and the default names no code.
std::string journalProblem(int error) {
  switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "нет места на диске";
    case EROFS:
      return "папка журнала только для чтения";
    case EACCES:
    case EPERM:
      return "нет права записи в папку журнала";
    case ENOENT:
    case ENOTDIR:
    case EEXIST:
      return "нет папки для журнала";
    case ENAMETOOLONG:
      return "слишком длинный путь к папке журнала";
    case EMFILE:
    case ENFILE:
      return "слишком много открытых файлов";
    case EBUSY:
      return "все файлы журнала заняты другими программами";
    default:
      return "ошибка записи на диск";
  }
}

std::string journalFolderNotOpened(std::string_view folder, int error) {
  return "poplab: не удалось открыть папку журнала " + std::string(folder) + ": " + std::strerror(error);
}

std::string journalFolderNoOpener(std::string_view folder) {
  return "poplab: не найдена программа xdg-open (пакет xdg-utils); папка журнала: " + std::string(folder);
}

// The detail is used only by CannotConnect and Other: "start" with ":9873" ends in "cannot connect
// to the display :9873".
std::string windowFailureMessage(std::string_view program, WindowFailure failure, std::string_view detail,
                                 TerminalLanguage language) {
  const bool ru = language == TerminalLanguage::Russian;
  std::string line(program);
  line += ru ? ": не удаётся открыть окно: " : ": cannot open a window: ";
  switch (failure) {
    case WindowFailure::NoDisplay:
      line += ru ? "нет экрана (не задана переменная DISPLAY)" : "no display (DISPLAY is not set)";
      break;
    case WindowFailure::CannotConnect:
      line += ru ? "нет связи с экраном " : "cannot connect to the display ";
      line += detail;
      break;
    case WindowFailure::NoDisplayOpened:
      line += ru ? "не открылся ни один экран" : "no display could be opened";
      break;
    case WindowFailure::Other:
      line += detail;
      break;
  }
  return line;
}

std::string windowSystemError(std::string_view program, std::string_view error, int requestCode,
                              std::string_view request, TerminalLanguage language) {
  const bool ru = language == TerminalLanguage::Russian;
  std::string line(program);
  line += ru ? ": ошибка X " : ": X error ";
  line += error;
  line += ru ? " в запросе " : " on request ";
  // Appending the int directly would add a single character with that code, not its digits.
  line += std::to_string(requestCode);
  if (!request.empty()) line += " (" + std::string(request) + ")";
  line += ru ? ", работа продолжается" : ", going on";
  return line;
}

// Both languages keep the order file, package, cause. The window test searches for the text up to
// the cause and counts one newline per program, so the cause must stay on one line.
std::string speechUnavailable(std::string_view program, std::string_view file, std::string_view package,
                              std::string_view why, TerminalLanguage language) {
  const bool ru = language == TerminalLanguage::Russian;
  std::string line(program);
  line += ru ? ": речь отключена: не загружается " : ": speech is off: cannot load ";
  line += file;
  line += ru ? " (пакет " : " (package ";
  line += package;
  line += "): ";
  line += why;
  return line;
}

}  // namespace poplab::texts
