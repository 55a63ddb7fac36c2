/* What the floor programs share: failing with a message, the console
 * writes of a quote run, the folder a file is in, and a whole write. Each
 * floor is one C file built on its own, so these are static; inline, so
 * that a floor that needs only some of them builds without warnings, as C
 * or as C++. */
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static inline void fail(const char* what) {
  perror(what);
  exit(1);
}

static inline void put(const char* text) {
  size_t left = strlen(text);
  while (left > 0) {
    ssize_t n = write(STDOUT_FILENO, text, left);
    if (n < 0) fail("console");
    text += n;
    left -= (size_t)n;
  }
}

/* The screen of a quote run: title, the three header lines, the dots of
 * progress and the question, each its own small write. */
static inline void showQuoteScreen(const char* path) {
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
}

/* The folder PATH is in, as a new string: the new file goes beside the old
 * one, so that the rename stays in one file system and replaces it in one
 * step. */
static inline char* folderOf(const char* path) {
  const char* slash = strrchr(path, '/');
  size_t length = slash ? (size_t)(slash - path) : 0;
  char* dir = (char*)malloc(length + 2);
  if (!dir) fail("memory");
  if (!slash) {
    strcpy(dir, ".");
  } else if (length == 0) {
    strcpy(dir, "/");
  } else {
    memcpy(dir, path, length);
    dir[length] = '\0';
  }
  return dir;
}

/* Writes all of TEXT to FD from OFFSET on. */
static inline void writeAllAt(int fd, const char* text, size_t size, off_t offset,
                              const char* what) {
  for (size_t done = 0; done < size;) {
    ssize_t n = pwrite(fd, text + done, size - done, offset + (off_t)done);
    if (n < 0) fail(what);
    done += (size_t)n;
  }
}
