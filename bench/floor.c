/* The floor for the benchmark: only the bare I/O of quoting one message,
 * with none of the work. It reads the message whole, makes about thirty
 * small console writes (what the screen gets while a message is quoted),
 * reads one key, writes the bytes to a new file in the same directory,
 * syncs it, renames it over the message and syncs the directory.
 *
 *   floor FILE < key > console
 *
 * kelvndr cannot do this job with less, so its cost over this program is
 * the cost of its own work. Built static, like kelvndr. */

#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static void fail(const char *what) {
  perror(what);
  exit(1);
}

static void put(const char *text) {
  size_t left = strlen(text);
  while (left > 0) {
    ssize_t n = write(STDOUT_FILENO, text, left);
    if (n < 0) fail("console");
    text += n;
    left -= (size_t)n;
  }
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fputs("usage: floor FILE < key\n", stderr);
    return 2;
  }
  const char *path = argv[1];

  int in = open(path, O_RDONLY | O_CLOEXEC);
  if (in < 0) fail(path);
  struct stat st;
  if (fstat(in, &st) != 0) fail(path);
  size_t size = (size_t)st.st_size;
  char *text = malloc(size + 1);
  if (!text) fail("memory");
  size_t have = 0;
  for (;;) {
    ssize_t n = read(in, text + have, size + 1 - have);
    if (n < 0) fail(path);
    if (n == 0) break;
    have += (size_t)n;
    if (have == size + 1) fail("file grew while read");
  }
  close(in);

  /* The screen of a quote run: title, the three header lines, the dots of
   * progress and the question, each its own small write. */
  put("\r\nKelvander 1.0\r\n");
  put("Quoting ");
  put(path);
  put("\r\n");
  for (int i = 0; i < 20; ++i) put(".");
  put("\r\n");
  put("Written: ");
  put("Subject: ");
  put("From: ");
  put("\r\n");
  put("Press [Enter] To Continue Or [Esc] to Abort");

  char key;
  if (read(STDIN_FILENO, &key, 1) != 1) fail("key");

  /* The new file goes beside the old one so the rename stays in one file
   * system and replaces it in one step. */
  const char *slash = strrchr(path, '/');
  size_t dirLength = slash ? (size_t)(slash - path) : 0;
  char *dir = malloc(dirLength + 2);
  char *temp = malloc(dirLength + 32);
  if (!dir || !temp) fail("memory");
  if (slash) {
    memcpy(dir, path, dirLength);
    dir[dirLength] = '\0';
    if (dirLength == 0) strcpy(dir, "/");
  } else {
    strcpy(dir, ".");
  }
  snprintf(temp, dirLength + 32, "%s/.floorXXXXXX", dir);
  int out = mkostemp(temp, O_CLOEXEC);
  if (out < 0) fail(temp);
  for (size_t done = 0; done < have;) {
    ssize_t n = write(out, text + done, have - done);
    if (n < 0) fail(temp);
    done += (size_t)n;
  }
  if (fsync(out) != 0) fail(temp);
  if (close(out) != 0) fail(temp);
  if (rename(temp, path) != 0) fail(path);
  int d = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) fail(dir);
  if (fsync(d) != 0) fail(dir);
  close(d);

  put("\r\nDone\r\n");
  return 0;
}
