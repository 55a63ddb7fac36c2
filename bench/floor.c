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
#include <sys/stat.h>

#include "floor_io.h"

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

  showQuoteScreen(path);

  char key;
  if (read(STDIN_FILENO, &key, 1) != 1) fail("key");

  char *dir = folderOf(path);
  char *temp = malloc(strlen(dir) + 32);
  if (!temp) fail("memory");
  snprintf(temp, strlen(dir) + 32, "%s/.floorXXXXXX", dir);
  int out = mkostemp(temp, O_CLOEXEC);
  if (out < 0) fail(temp);
  writeAllAt(out, text, have, 0, temp);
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
