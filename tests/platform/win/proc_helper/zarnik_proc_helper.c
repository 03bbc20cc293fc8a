/* A child for the process tests. One command per run:
 *   args A...          writes each argument followed by a NUL byte to stdout
 *   args-to FILE A...  the same into FILE
 *   print TEXT         TEXT to stdout;  eprint TEXT: to stderr
 *   flood N            N bytes to stdout and N to stderr, alternating in 4 KiB pieces
 *   echo-stdin         copies stdin to stdout
 *   env NAME           the variable's value, or "(unset)"
 *   cwd                the working folder
 *   fds                the open descriptors above 2, one per line
 *   exit N             ends with status N
 *   wait-file PATH     ends once PATH exists
 *   hang               never ends by itself
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static void write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n <= 0)
            exit(90);
        data += n;
        size -= (size_t)n;
    }
}

static void write_args(FILE* out, int argc, char** argv, int first) {
    for (int i = first; i < argc; ++i) {
        fputs(argv[i], out);
        fputc('\0', out);
    }
}

static void nap(void) {
    struct timespec t = {0, 5 * 1000 * 1000};
    nanosleep(&t, NULL);
}

int main(int argc, char** argv) {
    if (argc < 2)
        return 100;
    const char* command = argv[1];
    if (strcmp(command, "args") == 0) {
        write_args(stdout, argc, argv, 2);
    } else if (strcmp(command, "args-to") == 0 && argc >= 3) {
        FILE* out = fopen(argv[2], "wb");
        if (!out)
            return 101;
        write_args(out, argc, argv, 3);
        fclose(out);
    } else if (strcmp(command, "print") == 0 && argc >= 3) {
        fputs(argv[2], stdout);
    } else if (strcmp(command, "eprint") == 0 && argc >= 3) {
        fputs(argv[2], stderr);
    } else if (strcmp(command, "flood") == 0 && argc >= 3) {
        long total = atol(argv[2]);
        char out[4096], err[4096];
        memset(out, 'o', sizeof out);
        memset(err, 'e', sizeof err);
        for (long done = 0; done < total;) {
            size_t piece = (size_t)(total - done < 4096 ? total - done : 4096);
            write_all(1, out, piece);
            write_all(2, err, piece);
            done += (long)piece;
        }
    } else if (strcmp(command, "echo-stdin") == 0) {
        char buffer[8192];
        ssize_t n;
        while ((n = read(0, buffer, sizeof buffer)) > 0)
            write_all(1, buffer, (size_t)n);
    } else if (strcmp(command, "env") == 0 && argc >= 3) {
        const char* value = getenv(argv[2]);
        fputs(value ? value : "(unset)", stdout);
    } else if (strcmp(command, "cwd") == 0) {
        char folder[4096];
        if (!getcwd(folder, sizeof folder))
            return 102;
        fputs(folder, stdout);
    } else if (strcmp(command, "fds") == 0) {
        DIR* folder = opendir("/proc/self/fd");
        if (!folder)
            return 104;
        struct dirent* entry;
        while ((entry = readdir(folder)) != NULL) {
            int fd = atoi(entry->d_name);
            if (entry->d_name[0] != '.' && fd > 2 && fd != dirfd(folder))
                printf("%d\n", fd);
        }
        closedir(folder);
    } else if (strcmp(command, "exit") == 0 && argc >= 3) {
        return atoi(argv[2]);
    } else if (strcmp(command, "wait-file") == 0 && argc >= 3) {
        struct stat info;
        while (stat(argv[2], &info) != 0)
            nap();
    } else if (strcmp(command, "hang") == 0) {
        for (;;)
            pause();
    } else {
        return 103;
    }
    return 0;
}
