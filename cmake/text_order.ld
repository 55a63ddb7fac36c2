/* The order of the static program's code and read-only data (GNU ld,
 * added to its default script with -T; INSERT keeps everything else where
 * the default puts it).
 *
 * A run of kelvndr is short, so much of its cost is the page faults of its
 * start: the kernel maps a program's file 64 KiB at a time around each
 * fault, and by default glibc's start-up code, the resolvers of its string
 * functions (IFUNC, all run before main) and what the program calls are
 * spread over the whole 1.2 MB of .text, so that a run touches most of it.
 * Here the code comes in three parts:
 *
 *   .text.first  the start-up and the string functions it calls, as the
 *                resolvers pick them on today's x86-64 processors (AVX2
 *                and AVX-512);
 *   .text        as before: the code of rare paths, of ICU's converters
 *                and of what a run never calls;
 *   .text.last   from a 64 KiB boundary the readers' libraries (gumbo,
 *                utf8proc, libetpan's parsers), what a stamp calls, then
 *                from a 64 KiB boundary the program's own code, and after
 *                it what every run calls, up to .fini (exit's _fini).
 *
 * so that --version, the usage text and a 100-line quote touch four 64 KiB
 * pieces of code where they touched 14 or 15. The read-only data follows
 * the same rule at the end of this file.
 *
 * The names are archive members of glibc, libstdc++, libgcc and the
 * libraries linked: a member that a glibc of another version lacks matches
 * nothing and changes nothing, and a member that is not linked in is not
 * pulled in by its name here. */

SECTIONS
{
  .text.first :
  {
    /* Before main: the entry, the C library's start (the auxiliary vector,
     * tunables, thread-local storage, the vDSO, the CPU's features), the
     * string functions' resolvers, the heap, and the static initialisers
     * of the C++ library; and at exit the handlers and the stdio flush. */
    *crt1.o(.text .text.*)
    *crti.o(.text .text.*)
    *crtbeginT.o(.text .text.*)
    *libc.a:libc-start.o(.text .text.*)
    *libc.a:libc-tls.o(.text .text.*)
    *libc.a:libc_early_init.o(.text .text.*)
    *libc.a:init-first.o(.text .text.*)
    *libc.a:init-misc.o(.text .text.*)
    *libc.a:dl-support.o(.text .text.*)
    *libc.a:dl-tunables.o(.text .text.*)
    *libc.a:dl-early_allocate.o(.text .text.*)
    *libc.a:dl-tls.o(.text .text.*)
    *libc.a:dl-tls_init_tp.o(.text .text.*)
    *libc.a:dl-reloc.o(.text .text.*)
    *libc.a:dl-find_object.o(.text .text.*)
    *libc.a:dl-debug.o(.text .text.*)
    *libc.a:dl-origin.o(.text .text.*)
    *libc.a:dl-load.o(.text .text.*)
    *libc.a:dl-object.o(.text .text.*)
    *libc.a:dl-setup_hash.o(.text .text.*)
    *libc.a:dl-lookup.o(.text .text.*)
    *libc.a:elision-conf.o(.text .text.*)
    *libc.a:pthread_mutex_conf.o(.text .text.*)
    *libc.a:pthread_mutex_lock.o(.text .text.*)
    *libc.a:pthread_mutex_unlock.o(.text .text.*)
    *libc.a:ctype-info.o(.text .text.*)
    *libc.a:getrlimit64.o(.text .text.*)
    *libc.a:getrandom.o(.text .text.*)
    *libc.a:brk.o(.text .text.*)
    *libc.a:sbrk.o(.text .text.*)
    *libc.a:mprotect.o(.text .text.*)
    *libc.a:getenv.o(.text .text.*)
    *libc.a:strdup.o(.text .text.*)
    *libc.a:strsep.o(.text .text.*)
    *libc.a:setjmp.o(.text .text.*)
    *libc.a:sigjmp.o(.text .text.*)
    *libc.a:bsd-_setjmp.o(.text .text.*)
    *libc.a:malloc.o(.text .text.*)
    *libc.a:cxa_atexit.o(.text .text.*)
    *libc.a:exit.o(.text .text.*)
    *libc.a:_exit.o(.text .text.*)
    *libc.a:libc-cleanup.o(.text .text.*)
    *libc.a:genops.o(.text .text.*)
    *libc.a:write.o(.text .text.*)
    *libc.a:signal.o(.text .text.*)
    *libc.a:sigaction.o(.text .text.*)
    *libc.a:libc_sigaction.o(.text .text.*)
    *libc.a:clock_gettime.o(.text .text.*)
    *libgcc_eh.a:unwind-dw2-fde-dip.o(.text .text.*)
    *libstdc++.a:eh_alloc.o(.text .text.*)
    *libstdc++.a:system_error.o(.text .text.*)
    *libstdc++.a:guard.o(.text .text.*)
    *libstdc++.a:new_op.o(.text .text.*)
    *libstdc++.a:new_opv.o(.text .text.*)
    *libstdc++.a:del_op.o(.text .text.*)
    *libstdc++.a:del_ops.o(.text .text.*)
    *libstdc++.a:del_opv.o(.text .text.*)
    /* The resolvers (each member holds one function's, nothing else). */
    *libc.a:memchr.o(.text) *libc.a:memcmp.o(.text) *libc.a:memcmpeq.o(.text)
    *libc.a:memcpy.o(.text) *libc.a:memmove.o(.text) *libc.a:mempcpy.o(.text)
    *libc.a:memrchr.o(.text) *libc.a:memset.o(.text) *libc.a:rawmemchr.o(.text)
    *libc.a:stpcpy.o(.text) *libc.a:stpncpy.o(.text) *libc.a:strcasecmp.o(.text)
    *libc.a:strcasecmp_l.o(.text) *libc.a:strcat.o(.text) *libc.a:strchr.o(.text)
    *libc.a:strchrnul.o(.text) *libc.a:strcmp.o(.text) *libc.a:strcpy.o(.text)
    *libc.a:strcspn.o(.text) *libc.a:strlen.o(.text) *libc.a:strncase.o(.text)
    *libc.a:strncase_l.o(.text) *libc.a:strncat.o(.text) *libc.a:strncmp.o(.text)
    *libc.a:strncpy.o(.text) *libc.a:strnlen.o(.text) *libc.a:strpbrk.o(.text)
    *libc.a:strrchr.o(.text) *libc.a:strspn.o(.text) *libc.a:strstr.o(.text)
    *libc.a:wcschr.o(.text) *libc.a:wcscmp.o(.text) *libc.a:wcscpy.o(.text)
    *libc.a:wcslen.o(.text) *libc.a:wcsncmp.o(.text) *libc.a:wcsnlen.o(.text)
    *libc.a:wcsrchr.o(.text) *libc.a:wmemchr.o(.text) *libc.a:wmemcmp.o(.text)
    *libc.a:wmemset.o(.text)
    *libm*.a:e_log.o(.text) *libm*.a:e_pow.o(.text) *libm*.a:e_exp.o(.text)
    *libm*.a:e_expf.o(.text)

    /* The string functions that start-up calls, as the resolvers pick
     * them on AVX-512 and on AVX2 processors. */
    *libc.a:memmove-avx512-unaligned-erms.o(.text.*)
    *libc.a:memmove-evex-unaligned-erms.o(.text.*)
    *libc.a:memmove-avx-unaligned-erms.o(.text.*)
    *libc.a:memset-avx512-unaligned-erms.o(.text.*)
    *libc.a:memset-evex-unaligned-erms.o(.text.*)
    *libc.a:memset-avx2-unaligned-erms.o(.text.*)
    *libc.a:strlen-evex.o(.text.*) *libc.a:strlen-avx2.o(.text.*)
    *libc.a:strrchr-evex.o(.text.*) *libc.a:strrchr-avx2.o(.text.*)
    *libc.a:strcmp-evex.o(.text.*) *libc.a:strcmp-avx2.o(.text.*)
  }
}
INSERT BEFORE .text;

SECTIONS
{
  .text.last :
  {
    /* The readers' libraries, which only e-mails and UTF-8 text call,
     * from the start of a 64 KiB piece: where their loops fall in the
     * cache lines then does not move with the size of the code before. */
    . = ALIGN(0x10000);
    *libgumbo.a:*(.text .text.*)
    *libutf8proc.a:*(.text .text.*)
    *libetpan.a:mailimf.o(.text .text.*)
    *libetpan.a:mailimf_types.o(.text .text.*)
    *libetpan.a:mailmime.o(.text .text.*)
    *libetpan.a:mailmime_content.o(.text .text.*)
    *libetpan.a:mailmime_decode.o(.text .text.*)
    *libetpan.a:mailmime_types.o(.text .text.*)
    *libetpan.a:mailmime_types_helper.o(.text .text.*)
    *libetpan.a:mmapstring.o(.text .text.*)
    *libetpan.a:charconv.o(.text .text.*)
    *libetpan.a:chash.o(.text .text.*)
    *libetpan.a:clist.o(.text .text.*)
    /* ICU's line-break iterator, which e-mails with lines to wrap call,
     * and what it calls: its rules opened from the data, its UText and
     * the UTF-8 conversion. (ICU's converters stay with the rest.) */
    *libicuuc.a:ubrk.ao(.text .text.*)
    *libicuuc.a:brkiter.ao(.text .text.*)
    *libicuuc.a:rbbi.ao(.text .text.*)
    *libicuuc.a:rbbi_cache.ao(.text .text.*)
    *libicuuc.a:rbbidata.ao(.text .text.*)
    *libicuuc.a:ucptrie.ao(.text .text.*)
    *libicuuc.a:utext.ao(.text .text.*)
    *libicuuc.a:ustrtrns.ao(.text .text.*)
    *libicuuc.a:ustring.ao(.text .text.*)
    *libicuuc.a:unistr.ao(.text .text.*)
    *libicuuc.a:uvectr32.ao(.text .text.*)
    *libicuuc.a:chariter.ao(.text .text.*)
    *libicuuc.a:schriter.ao(.text .text.*)
    *libicuuc.a:uchriter.ao(.text .text.*)
    *libicuuc.a:stringpiece.ao(.text .text.*)
    *libicuuc.a:charstr.ao(.text .text.*)
    *libicuuc.a:cmemory.ao(.text .text.*)
    *libicuuc.a:uobject.ao(.text .text.*)
    *libicuuc.a:udata.ao(.text .text.*)
    *libicuuc.a:udatamem.ao(.text .text.*)
    *libicuuc.a:ucmndata.ao(.text .text.*)
    *libicuuc.a:umapfile.ao(.text .text.*)
    *libicuuc.a:umutex.ao(.text .text.*)
    *libicuuc.a:ucln_cmn.ao(.text .text.*)
    *libicuuc.a:putil.ao(.text .text.*)
    *libstdc++.a:mutex.o(.text .text.*)
    *libstdc++.a:condition_variable.o(.text .text.*)
    *libc.a:pthread_once.o(.text .text.*)
    *libc.a:pthread_cond_broadcast.o(.text .text.*)
    *libc.a:cleanup_compat.o(.text .text.*)
    /* What gumbo's memory is taken with (its arena's chunks). */
    *libstdc++.a:new_opvnt.o(.text .text.*)
    *libc.a:mmap64.o(.text .text.*)
    *libc.a:munmap.o(.text .text.*)
    /* What a rewrite or a stamp calls besides: the time zone (read
     * through stdio) and formatting. Before the program's code, so
     * that what every run calls, after it, ends its last piece (exit's
     * _fini comes next, in .fini). */
    *libstdc++.a:hash_bytes.o(.text .text.*)
    *libstdc++.a:hashtable_c++0x.o(.text .text.*)
    *libc.a:localtime.o(.text .text.*)
    *libc.a:offtime.o(.text .text.*)
    *libc.a:tzset.o(.text .text.*)
    *libc.a:tzfile.o(.text .text.*)
    *libc.a:iofopen.o(.text .text.*)
    *libc.a:iofclose.o(.text .text.*)
    *libc.a:iofread_u.o(.text .text.*)
    *libc.a:fseek.o(.text .text.*)
    *libc.a:ftello.o(.text .text.*)
    *libc.a:ioseekoff.o(.text .text.*)
    *libc.a:fileops.o(.text .text.*)
    *libc.a:filedoalloc.o(.text .text.*)
    *libc.a:fileno.o(.text .text.*)
    *libc.a:strops.o(.text .text.*)
    *libc.a:snprintf.o(.text .text.*)
    *libc.a:vsnprintf.o(.text .text.*)
    *libc.a:vfprintf-internal.o(.text .text.*)
    *libc.a:_itoa.o(.text .text.*)
    *libc.a:alloc_buffer_alloc_array.o(.text .text.*)
    /* The program's own code: the link-time optimiser's partitions, or
     * without it the layers' libraries, from the start of a 64 KiB piece
     * (the padding costs file size, never a fault), so that it takes as
     * few as its size allows. Its rare paths (.text.unlikely) stay with
     * the rest. */
    . = ALIGN(0x10000);
    *.ltrans.o(.text.startup)
    *libkelvndr_*.a:*(.text.startup)
    *.ltrans.o(.text.hot .text.hot.*)
    *libkelvndr_*.a:*(.text.hot .text.hot.*)
    *.ltrans.o(.text .text.[!u]*)
    *libkelvndr_*.a:*(.text .text.[!u]*)
    /* What every run of a mode calls, in the rest of the program's last
     * piece: the system calls' wrappers and the string functions. */
    *libc.a:poll.o(.text .text.*)
    *libc.a:isatty.o(.text .text.*)
    *libc.a:tcgetattr.o(.text .text.*)
    *libc.a:tcsetattr.o(.text .text.*)
    *libc.a:ioctl.o(.text .text.*)
    *libc.a:open64.o(.text .text.*)
    *libc.a:open64_nocancel.o(.text .text.*)
    *libc.a:openat64.o(.text .text.*)
    *libc.a:read.o(.text .text.*)
    *libc.a:read_nocancel.o(.text .text.*)
    *libc.a:pread64.o(.text .text.*)
    *libc.a:pwrite64.o(.text .text.*)
    *libc.a:close.o(.text .text.*)
    *libc.a:close_nocancel.o(.text .text.*)
    *libc.a:fstat64.o(.text .text.*)
    *libc.a:fstatat64.o(.text .text.*)
    *libc.a:stat64.o(.text .text.*)
    *libc.a:lstat64.o(.text .text.*)
    *libc.a:statx.o(.text .text.*)
    *libc.a:flock.o(.text .text.*)
    *libc.a:fcntl64.o(.text .text.*)
    *libc.a:fcntl_nocancel.o(.text .text.*)
    *libc.a:fsync.o(.text .text.*)
    *libc.a:fdatasync.o(.text .text.*)
    *libc.a:linkat.o(.text .text.*)
    *libc.a:rename.o(.text .text.*)
    *libc.a:renameat.o(.text .text.*)
    *libc.a:renameat2.o(.text .text.*)
    *libc.a:unlink.o(.text .text.*)
    *libc.a:unlinkat.o(.text .text.*)
    *libc.a:fchown.o(.text .text.*)
    *libc.a:fchmod.o(.text .text.*)
    *libc.a:lseek64.o(.text .text.*)
    *libc.a:getpid.o(.text .text.*)
    *libc.a:fgetxattr.o(.text .text.*)
    *libc.a:fsetxattr.o(.text .text.*)
    *libc.a:flistxattr.o(.text .text.*)
    *libc.a:sigaddset.o(.text .text.*)
    *libc.a:sigempty.o(.text .text.*)
    *libc.a:sigprocmask.o(.text .text.*)
    *libc.a:errno-loc.o(.text .text.*)
    *libc.a:strcasecmp_l-evex.o(.text.*) *libc.a:strcasecmp_l-avx2.o(.text.*)
    *libc.a:strncase_l-evex.o(.text.*) *libc.a:strncase_l-avx2.o(.text.*)
    *libc.a:strncpy-evex.o(.text.*) *libc.a:strncpy-avx2.o(.text.*)
    *libc.a:strstr-avx512.o(.text.*) *libc.a:strstr-sse2-unaligned.o(.text)
    *libc.a:memchr-evex.o(.text.*) *libc.a:memchr-avx2.o(.text.*)
    *libc.a:memcmp-evex-movbe.o(.text.*) *libc.a:memcmp-avx2-movbe.o(.text.*)
    *libc.a:strchr-evex.o(.text.*) *libc.a:strchr-avx2.o(.text.*)
    *libc.a:strchrnul-evex.o(.text.*) *libc.a:strchrnul-avx2.o(.text.*)
    *libc.a:strncmp-evex.o(.text.*) *libc.a:strncmp-avx2.o(.text.*)
    *libc.a:strcspn-sse4.o(.text.*)
    /* The ACL and attribute copies of a rewrite. */
    *libacl.a:*(.text .text.*)
    *libattr.a:*(.text .text.*)
  }
}
INSERT AFTER .text;

/* Read-only data the same way, after the rest of .rodata: ICU's converter
 * tables and utf8proc's Unicode tables (5.5 MB that only some runs read a
 * little of), then what start-up reads of the C library's (its tunables'
 * names, the processors' cache tables, the program's path), the tables of
 * formatting, the ACL copy's and the e-mail reader's, the constants and
 * texts of every part, and the program's own read-only data, with the
 * start of .eh_frame (which the C++ runtime's start-up reads) right after
 * them. (Aligned to 64 KiB they would take one piece for sure, but the
 * gap before them makes a segment of their own, which costs more at exec
 * than the fault it saves.) */
SECTIONS
{
  .rodata.tables :
  {
    *libkelvndr_icu_data.a:*(.rodata .rodata.*)
    *libutf8proc.a:*(.rodata .rodata.*)
  }
  .rodata.first :
  {
    *libc.a:libc-start.o(.rodata .rodata.*)
    *libc.a:libc-tls.o(.rodata .rodata.*)
    *libc.a:dl-support.o(.rodata .rodata.*)
    *libc.a:dl-tunables.o(.rodata .rodata.*)
    *libc.a:dl-origin.o(.rodata .rodata.*)
    *libc.a:dl-load.o(.rodata .rodata.*)
    *libc.a:dl-find_object.o(.rodata .rodata.*)
    *libc.a:malloc.o(.rodata .rodata.*)
    *libc.a:vfprintf-internal.o(.rodata .rodata.*)
    *libacl.a:*(.rodata .rodata.*)
    *libattr.a:*(.rodata .rodata.*)
    *libetpan.a:*(.rodata .rodata.*)
    *(.rodata.cst4 .rodata.cst8 .rodata.cst16 .rodata.cst32)
    *(.rodata.str1.*)
    *.ltrans.o(.rodata .rodata.*)
    *libkelvndr_[!i]*.a:*(.rodata .rodata.*)
  }
}
INSERT AFTER .rodata;
