/* Times whole processes side by side, round by round.
 *
 *   harness -n ROUNDS [-w WARMUP] -s SRC -i INPUT [-C DIR] [-S NAME=SRC]...
 *           -- NAME COPY OUT ARG... [-- NAME COPY OUT ARG...]...
 *
 * Every round runs each command once, in an order drawn afresh each round
 * (from a fixed seed, so that two runs of the harness draw the same
 * orders): what ran just before a command leaves the caches and the
 * kernel's state as it left them, and a fixed order would give each
 * command the same neighbour every time (a run of the safe floor right
 * after sed -i took 4 % longer than the same run right after the floor).
 * Before each run, outside the
 * timed part, the copies of all the commands are removed and the command's
 * own COPY is made afresh from SRC and synced (or left absent when the
 * command writes its output there); -S gives the command NAME a SRC of its
 * own, so that one round can run one program on several files. A run is fork, exec and wait4 with
 * standard input from INPUT and standard output to OUT, timed on the
 * monotonic clock; wait4 gives its peak resident set and page faults. DIR,
 * when given, is the working directory of the harness and of every
 * command, so relative paths are taken from there. In OUT and in the arguments, "{src}" and
 * "{copy}" stand for SRC and the command's COPY.
 *
 * A shared machine is noisy, and the noise comes in bursts that hit
 * neighbouring runs alike, so what counts is the ratio of two commands
 * within one round; the report gives the median of those ratios. It
 * prints, one per line:
 *
 *   wall NAME MEDIAN_MS MIN_MS
 *   rss NAME MEDIAN_KIB
 *   minflt NAME MEDIAN
 *   ratio NAME OTHER MEDIAN        (for every ordered pair of commands)
 *
 * Any run that does not exit with status 0 stops the harness with status 1. */

#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { maxCommands = 8 };

struct command {
  const char *name;
  const char *src;
  const char *copy;
  const char *out;
  char **argv;
  double *wall; /* seconds, one per counted round */
  double *rss;  /* KiB */
  double *minflt;
};

static const char *src, *input, *workDir;

static void die(const char *format, const char *what) {
  fprintf(stderr, "harness: ");
  fprintf(stderr, format, what);
  fprintf(stderr, "\n");
  exit(1);
}

static void dieErrno(const char *what) {
  fprintf(stderr, "harness: %s: %s\n", what, strerror(errno));
  exit(1);
}

static const char *expand(const char *word, const char *source, const char *copy) {
  if (strcmp(word, "{src}") == 0) return source;
  if (strcmp(word, "{copy}") == 0) return copy;
  return word;
}

static void syncDirectoryOf(const char *path) {
  char dir[4096];
  const char *slash = strrchr(path, '/');
  if (!slash) {
    strcpy(dir, ".");
  } else if (slash == path) {
    strcpy(dir, "/");
  } else {
    size_t n = (size_t)(slash - path);
    if (n >= sizeof dir) die("path too long: %s", path);
    memcpy(dir, path, n);
    dir[n] = '\0';
  }
  int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) dieErrno(dir);
  fsync(fd);
  close(fd);
}

/* A new file each time, as the program under test leaves a new one behind
 * too; synced, so that no run pays for flushing what the last one left. */
static void prepare(const struct command *commands, int count, const struct command *c) {
  for (int k = 0; k < count; ++k)
    if (unlink(commands[k].copy) != 0 && errno != ENOENT) dieErrno(commands[k].copy);
  const char *copy = c->copy;
  if (strcmp(c->out, "{copy}") == 0) {
    syncDirectoryOf(copy);
    return;
  }
  int from = open(c->src, O_RDONLY | O_CLOEXEC);
  if (from < 0) dieErrno(c->src);
  int to = open(copy, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (to < 0) dieErrno(copy);
  static char block[1 << 16];
  for (;;) {
    ssize_t n = read(from, block, sizeof block);
    if (n < 0) dieErrno(c->src);
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, block + done, (size_t)(n - done));
      if (w < 0) dieErrno(copy);
      done += w;
    }
  }
  if (fsync(to) != 0) dieErrno(copy);
  close(to);
  close(from);
  syncDirectoryOf(copy);
}

static double seconds(const struct timespec *t) { return (double)t->tv_sec + (double)t->tv_nsec * 1e-9; }

static void run(const struct command *c, int round, double *wall, struct rusage *usage) {
  const char *out = expand(c->out, c->src, c->copy);
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = fork();
  if (pid < 0) dieErrno("fork");
  if (pid == 0) {
    int in = open(input, O_RDONLY);
    int o = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0) _exit(126);
    close(in);
    close(o);
    execvp(c->argv[0], c->argv);
    _exit(127);
  }
  int status;
  if (wait4(pid, &status, 0, usage) < 0) dieErrno("wait4");
  clock_gettime(CLOCK_MONOTONIC, &end);
  *wall = seconds(&end) - seconds(&start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "harness: %s (%s) failed in round %d: ", c->name, c->argv[0], round);
    if (WIFEXITED(status))
      fprintf(stderr, "exit status %d%s\n", WEXITSTATUS(status),
              WEXITSTATUS(status) == 127 ? " (not found?)" : "");
    else
      fprintf(stderr, "signal %d\n", WTERMSIG(status));
    exit(1);
  }
}

static int byValue(const void *a, const void *b) {
  double x = *(const double *)a, y = *(const double *)b;
  return (x > y) - (x < y);
}

static double median(double *v, int n) {
  qsort(v, (size_t)n, sizeof *v, byValue);
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

static int number(const char *text) {
  char *end;
  long n = strtol(text, &end, 10);
  if (*end || n < 0 || n > 1000000) die("not a count: %s", text);
  return (int)n;
}

int main(int argc, char **argv) {
  int rounds = 0, warmup = 2, i = 1, ownSources = 0;
  const char *ownSource[maxCommands];
  for (; i < argc && strcmp(argv[i], "--") != 0; i += 2) {
    if (i + 1 >= argc) die("%s needs a value", argv[i]);
    const char *value = argv[i + 1];
    if (strcmp(argv[i], "-n") == 0) rounds = number(value);
    else if (strcmp(argv[i], "-w") == 0) warmup = number(value);
    else if (strcmp(argv[i], "-s") == 0) src = value;
    else if (strcmp(argv[i], "-i") == 0) input = value;
    else if (strcmp(argv[i], "-C") == 0) workDir = value;
    else if (strcmp(argv[i], "-S") == 0 && ownSources < maxCommands && strchr(value, '='))
      ownSource[ownSources++] = value;
    else die("unknown option or bad value: %s", argv[i]);
  }
  if (rounds < 1 || !src || !input || i >= argc)
    die("%s", "usage: harness -n ROUNDS [-w WARMUP] -s SRC -i INPUT [-C DIR] [-S NAME=SRC]... "
              "-- NAME COPY OUT ARG... [-- ...]");
  if (workDir && chdir(workDir) != 0) dieErrno(workDir);

  struct command commands[maxCommands];
  int count = 0;
  while (i < argc) {
    ++i; /* the "--" */
    int first = i;
    while (i < argc && strcmp(argv[i], "--") != 0) ++i;
    if (i - first < 4) die("%s", "each command needs NAME, COPY, OUT and a program");
    if (count == maxCommands) die("%s", "too many commands");
    struct command *c = &commands[count++];
    c->name = argv[first];
    c->src = src;
    for (int k = 0; k < ownSources; ++k) {
      size_t n = (size_t)(strchr(ownSource[k], '=') - ownSource[k]);
      if (strlen(c->name) == n && strncmp(ownSource[k], c->name, n) == 0) c->src = ownSource[k] + n + 1;
    }
    c->copy = argv[first + 1];
    c->out = argv[first + 2];
    int words = i - first - 3;
    c->argv = calloc((size_t)words + 1, sizeof *c->argv);
    c->wall = calloc((size_t)rounds, sizeof(double));
    c->rss = calloc((size_t)rounds, sizeof(double));
    c->minflt = calloc((size_t)rounds, sizeof(double));
    if (!c->argv || !c->wall || !c->rss || !c->minflt) die("%s", "out of memory");
    for (int k = 0; k < words; ++k) c->argv[k] = (char *)expand(argv[first + 3 + k], c->src, c->copy);
  }

  int order[maxCommands];
  for (int k = 0; k < count; ++k) order[k] = k;
  unsigned long long seed = 0x9e3779b97f4a7c15ull;
  for (int round = 0; round < warmup + rounds; ++round) {
    for (int k = count - 1; k > 0; --k) {
      /* xorshift64: enough to shuffle a handful of commands. */
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      const int j = (int)(seed % (unsigned long long)(k + 1));
      const int swapped = order[k];
      order[k] = order[j];
      order[j] = swapped;
    }
    for (int k = 0; k < count; ++k) {
      const struct command *c = &commands[order[k]];
      prepare(commands, count, c);
      double wall;
      struct rusage usage;
      run(c, round, &wall, &usage);
      if (round >= warmup) {
        int r = round - warmup;
        c->wall[r] = wall;
        c->rss[r] = (double)usage.ru_maxrss;
        c->minflt[r] = (double)usage.ru_minflt;
      }
    }
  }
  for (int k = 0; k < count; ++k) unlink(commands[k].copy);

  double *ratios = calloc((size_t)rounds, sizeof(double));
  double *walls = calloc((size_t)rounds, sizeof(double));
  if (!ratios || !walls) die("%s", "out of memory");
  for (int a = 0; a < count; ++a) {
    for (int b = 0; b < count; ++b) {
      if (a == b) continue;
      for (int r = 0; r < rounds; ++r) ratios[r] = commands[a].wall[r] / commands[b].wall[r];
      printf("ratio %s %s %.4f\n", commands[a].name, commands[b].name, median(ratios, rounds));
    }
  }
  for (int a = 0; a < count; ++a) {
    struct command *c = &commands[a];
    memcpy(walls, c->wall, (size_t)rounds * sizeof(double));
    double m = median(walls, rounds);
    printf("wall %s %.4f %.4f\n", c->name, m * 1e3, walls[0] * 1e3);
    printf("rss %s %.0f\n", c->name, median(c->rss, rounds));
    printf("minflt %s %.0f\n", c->name, median(c->minflt, rounds));
  }
  return 0;
}
