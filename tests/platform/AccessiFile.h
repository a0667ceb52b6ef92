#pragma once
// Counts how often one file is read and written while it lives, whoever does it: the kernel
// reports every close of the file (inotify on its folder), so no reader has to be injected.
// A read is a close of the file opened for reading only; a write is the file appearing (an
// atomic save links or moves a finished copy in) or a close after writing it in place.
#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace orv::test {

class AccessiFile {
 public:
  explicit AccessiFile(const QString& file)
      : nome_(QFile::encodeName(QFileInfo(file).fileName())),
        fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // Opens are watched too, though not counted: the kernel merges identical events in a row,
    // and an open between two closes keeps every read apart.
    if (fd_ >= 0)
      inotify_add_watch(fd_, QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                        IN_OPEN | IN_CLOSE_NOWRITE | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO);
  }
  ~AccessiFile() {
    if (fd_ >= 0) close(fd_);
  }
  AccessiFile(const AccessiFile&) = delete;
  AccessiFile& operator=(const AccessiFile&) = delete;

  bool valido() const { return fd_ >= 0; }
  int letture() {
    raccogli();
    return letture_;
  }
  int scritture() {
    raccogli();
    return scritture_;
  }

 private:
  void raccogli() {
    alignas(inotify_event) char buf[8192];
    for (;;) {
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return;
      for (ssize_t i = 0; i < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + i);
        i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        if (e->len == 0 || nome_ != e->name) continue;
        if (e->mask & IN_CLOSE_NOWRITE) ++letture_;
        if (e->mask & IN_MOVED_TO) ++scritture_;
        // Created and then written in place: one write, counted when it appears.
        if (e->mask & IN_CREATE) {
          ++scritture_;
          creato_ = true;
        }
        if (e->mask & IN_CLOSE_WRITE) {
          if (!creato_) ++scritture_;
          creato_ = false;
        }
      }
    }
  }

  QByteArray nome_;
  int fd_;
  int letture_ = 0;
  int scritture_ = 0;
  bool creato_ = false;
};

}  // namespace orv::test
