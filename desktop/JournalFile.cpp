#include "desktop/JournalFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "journal/Chart.h"
#include "journal/Csv.h"
#include "journal/Names.h"
#include "platform/os/UserFolders.h"

namespace poplab::platform {

namespace {

namespace fs = std::filesystem;
using journal::Experiment;

// A journal larger than this is not one a class made: it is not read, a new one is begun.
constexpr off_t kLargestJournal = 64 << 20;
// How long a lock held by another program is waited for before a journal is begun beside it.
constexpr auto kLockPatience = std::chrono::seconds(5);
constexpr int kMostJournals = 20;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A write lock on the whole file, as spreadsheets and other programs take them (fcntl), held by
// this open file until it is closed.
bool lockWhole(int fd) {
  const auto until = std::chrono::steady_clock::now() + kLockPatience;
  for (;;) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return errno == EINVAL || errno == ENOLCK;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::optional<std::string> readWhole(int fd, off_t size) {
  std::string text(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  return text;
}

// The chart, written whole into a new file that then takes the old one's place.
int writeChart(const std::string& folder, const std::string& name, const std::string& svg) {
  std::string temp = folder + "/." + name + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  Fd file(fd);
  fchmod(fd, 0644);
  int error = 0;
  if (!writeAll(fd, svg) || fsync(fd) != 0 || rename(temp.c_str(), (folder + "/" + name).c_str()) != 0)
    error = errno;
  if (error) unlink(temp.c_str());
  return error;
}

std::string stemFor(Experiment experiment, int n) {
  std::string stem(journal::namesOf(experiment).fileStem);
  return n == 1 ? stem : stem + " (" + std::to_string(n) + ")";
}

std::string problemText(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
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

enum class Attempt { Kept, Beside, Failed };

}  // namespace

std::string journalFolder() { return os::documentsFolder() + "/poplab"; }

JournalWrite appendToJournal(const std::string& folder, Experiment experiment, const journal::Run& run) {
  JournalWrite result;
  std::error_code made;
  fs::create_directories(folder, made);
  if (made) {
    result.error = made.value();
    return result;
  }
  for (int n = 1; n <= kMostJournals; ++n) {
    const std::string stem = stemFor(experiment, n);
    const std::string name = stem + ".csv";
    const std::string path = folder + "/" + name;
    result.fileName = name;
    auto beside = [&](const char* why) {
      if (result.besideWhy.empty()) result.besideWhy = stemFor(experiment, 1) + ".csv " + why;
    };
    // Never through a link, never blocking on a FIFO or a device.
    const int raw =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (raw < 0) {
      if (errno == ELOOP || errno == EISDIR || errno == ENXIO || errno == EWOULDBLOCK) {
        beside("не обычный файл");
        continue;
      }
      result.error = errno;
      return result;
    }
    Fd file(raw);
    struct stat st {};
    if (fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
      beside("не обычный файл");
      continue;
    }
    // A spreadsheet that has the file open keeps its own lock file beside it: its next save
    // would drop what is appended now.
    if (fs::exists(folder + "/.~lock." + name + "#") || !lockWhole(file.get())) {
      beside("открыт в другой программе");
      continue;
    }
    if (fstat(file.get(), &st) != 0) {
      result.error = errno;
      return result;
    }
    const off_t size = st.st_size;
    std::vector<journal::Run> runs;
    std::string row;
    if (size == 0) {
      row = journal::journalText(experiment, {run});
    } else {
      if (size > kLargestJournal) {
        beside("слишком велик");
        continue;
      }
      const auto text = readWhole(file.get(), size);
      if (!text) {
        result.error = errno;
        return result;
      }
      journal::ReadJournal read = journal::readJournal(*text);
      if (read.experiment != experiment) {
        beside("не читается как журнал");
        continue;
      }
      row = journal::appendedRow(read, run);
      runs = std::move(read.runs);
    }
    // One write; whatever part of it landed is taken back if it did not land whole.
    if (!writeAll(file.get(), row) || fdatasync(file.get()) != 0) {
      result.error = errno;
      if (ftruncate(file.get(), size) == 0) fdatasync(file.get());
      return result;
    }
    result.kept = true;
    runs.push_back(run);
    if (const int error = writeChart(folder, stem + ".svg", journal::chartSvg(experiment, runs)))
      result.chartFailed = problemText(error);
    return result;
  }
  result.error = EBUSY;
  return result;
}

std::string journalMessage(const JournalWrite& write) {
  if (!write.kept) return "опыт не записан в журнал: " + problemText(write.error);
  std::string text = "опыт записан в журнал: " + write.fileName;
  if (!write.besideWhy.empty()) text += " (новый файл: " + write.besideWhy + ")";
  if (!write.chartFailed.empty()) text += "; график не обновлён: " + write.chartFailed;
  return text;
}

JournalFile::JournalFile(Experiment experiment, std::string folder,
                         std::function<void(const std::string&)> say)
    : experiment_(experiment),
      folder_(std::move(folder)),
      say_(std::move(say)),
      worker_([this] { work(); }) {}

JournalFile::~JournalFile() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void JournalFile::keep(const std::array<std::int16_t, 20>& counts) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({journal::localStampNow(), counts});
  }
  changed_.notify_all();
}

void JournalFile::finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void JournalFile::work() {
  // SIGINT and SIGTERM are the program's to take, on its own thread.
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGINT);
  sigaddset(&mask, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &mask, nullptr);
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    const journal::Run run = queue_.front();
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    const JournalWrite result = appendToJournal(folder_, experiment_, run);
    if (say_) say_(journalMessage(result));
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace poplab::platform
