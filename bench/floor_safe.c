/* The floor with kelvndr's safety steps: the bare I/O of bench/floor.c,
 * plus every system call kelvndr makes to keep the message safe, in its
 * order, and nothing else. Against the floor it shows what those steps
 * cost; against it, kelvndr shows what its own work costs.
 *
 *   floor_safe FILE < key > console
 *
 * The steps: the look at the standard descriptors and terminals, the
 * signal set-up, the name looked up, the reading under a shared lock (a
 * flock lock and an open-file-description fcntl lock, which other
 * programs' fcntl and lockf locks see), the look for a journal of an
 * interrupted rewrite in place (beside the file and in the state folder),
 * the question, the file opened again under both exclusive locks and
 * checked (the same file under the name, every byte as read), the unnamed
 * new file in the same folder given the old one's owner and mode, written
 * and synced, linked under a hidden name and renamed over the message, and
 * the folder synced. Built static, like kelvndr. */

#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>

#include "floor_io.h"

static void onSignal(int sig) {
  signal(sig, SIG_DFL);
  raise(sig);
}

static void setUpSignals(void) {
  const int ignored[] = {SIGPIPE, SIGINT, SIGXFSZ};
  const int handled[] = {SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
  struct sigaction action;
  memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_IGN;
  for (size_t i = 0; i < sizeof ignored / sizeof ignored[0]; ++i)
    sigaction(ignored[i], &action, NULL);
  action.sa_handler = onSignal;
  for (size_t i = 0; i < sizeof handled / sizeof handled[0]; ++i)
    sigaction(handled[i], &action, NULL);
}

/* An open-file-description lock on all of fd, as kelvndr takes one beside
 * each flock lock. */
static void recordLock(int fd, short type, const char *path) {
  struct flock lock;
  memset(&lock, 0, sizeof lock);
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &lock) != 0) fail(path);
}

/* The folder where a journal goes when the message's folder takes no new
 * file: $XDG_STATE_HOME/kelvndr, by default ~/.local/state/kelvndr; only
 * absolute paths count. Empty when there is none. */
static void stateFolder(char *folder, size_t room) {
  const char *state = getenv("XDG_STATE_HOME");
  const char *home = getenv("HOME");
  folder[0] = '\0';
  if (state && state[0] == '/') snprintf(folder, room, "%s/kelvndr", state);
  else if (home && home[0] == '/') snprintf(folder, room, "%s/.local/state/kelvndr", home);
}

/* The look for a journal of the file, in both places: a missing one is
 * the usual answer. */
static void lookForJournals(const char *path, const char *leaf, const struct stat *st) {
  char journal[8192], folder[4096];
  struct stat found;
  snprintf(journal, sizeof journal, "%.*s.%s.kelvndr-journal", (int)(leaf - path), path, leaf);
  if (lstat(journal, &found) == 0) fail("a journal is there");
  stateFolder(folder, sizeof folder);
  if (!folder[0]) return;
  snprintf(journal, sizeof journal, "%s/%llu-%s.kelvndr-journal", folder,
           (unsigned long long)st->st_ino, leaf);
  if (lstat(journal, &found) == 0) fail("a journal is there");
}

/* Reads all of fd from the start into text (size + 1 bytes of room). */
static size_t readAll(int fd, char *text, size_t room, const char *path) {
  size_t have = 0;
  for (;;) {
    ssize_t n = pread(fd, text + have, room - have, (off_t)have);
    if (n < 0) fail(path);
    if (n == 0) break;
    have += (size_t)n;
    if (have == room) fail("file grew while read");
  }
  return have;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fputs("usage: floor_safe FILE < key\n", stderr);
    return 2;
  }
  const char *path = argv[1];

  struct pollfd standard[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  if (poll(standard, 3, 0) < 0) fail("poll");
  struct termios mode;
  ioctl(STDIN_FILENO, TCGETS, &mode);
  ioctl(STDOUT_FILENO, TCGETS, &mode);
  setUpSignals();

  struct stat named;
  if (lstat(path, &named) != 0) fail(path);
  int in = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) fail(path);
  struct stat st;
  if (fstat(in, &st) != 0) fail(path);
  if (flock(in, LOCK_SH | LOCK_NB) != 0) fail(path);
  recordLock(in, F_RDLCK, path);
  const char *slash = strrchr(path, '/');
  const char *leaf = slash ? slash + 1 : path;
  char *dir = folderOf(path);
  lookForJournals(path, leaf, &st);
  size_t size = (size_t)st.st_size;
  char *text = malloc(size + 1);
  char *again = malloc(size + 1);
  if (!text || !again) fail("memory");
  size_t have = readAll(in, text, size + 1, path);
  close(in);

  showQuoteScreen(path);

  char key;
  if (read(STDIN_FILENO, &key, 1) != 1) fail("key");

  int old = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (old < 0) fail(path);
  if (fstat(old, &st) != 0) fail(path);
  if (flock(old, LOCK_EX | LOCK_NB) != 0) fail(path);
  recordLock(old, F_WRLCK, path);
  if (stat(path, &named) != 0) fail(path);
  if (named.st_dev != st.st_dev || named.st_ino != st.st_ino) fail("file replaced");
  if (readAll(old, again, size + 1, path) != have || memcmp(again, text, have) != 0)
    fail("file changed");

  char *hidden = malloc(strlen(path) + 64);
  if (!hidden) fail("memory");
  snprintf(hidden, strlen(path) + 64, "%s/.%s.floor-%ld", dir, leaf, (long)getpid());
  int out = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (out < 0) fail(dir);
  if (fchown(out, st.st_uid, st.st_gid) != 0) fail(dir);
  if (fchmod(out, st.st_mode & 07777) != 0) fail(dir);
  writeAllAt(out, text, have, 0, dir);
  if (fsync(out) != 0) fail(dir);
  if (linkat(out, "", AT_FDCWD, hidden, AT_EMPTY_PATH) != 0) {
    char procPath[64];
    snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", out);
    if (linkat(AT_FDCWD, procPath, AT_FDCWD, hidden, AT_SYMLINK_FOLLOW) != 0) fail(hidden);
  }
  if (rename(hidden, path) != 0) fail(path);
  int d = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) fail(dir);
  if (fsync(d) != 0) fail(dir);
  close(d);
  close(out);
  close(old);

  put("\r\nDone\r\n");
  return 0;
}
