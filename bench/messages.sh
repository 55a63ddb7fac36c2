# The messages bench/run measures, one maker a kind (sourced by bench/run).
# Each writes its message to the file named by its first argument.

# A captured message: the seven header lines, then LINES lines in all of
# WIDTH characters each, CR LF after every line.
make_message() { # file lines width
  awk -v lines="$2" -v width="$3" 'BEGIN {
    split("Msg #2187 of 2204|----------------------------------------|Date: 12-18-2026 21:47|" \
          "From: Margaret Okafor|To:   All|Subj: Re: winter swap meet|" \
          "----------------------------------------", header, "|")
    for (k = 1; k <= 7; k++) printf "%s\r\n", header[k]
    words = "the swap meet is on the second Saturday at the hall on Mill Road, tables are free for members "
    while (length(words) < 2 * width + 50) words = words words
    for (k = 8; k <= lines; k++) {
      line = substr("Line " k ": " substr(words, (k * 7) % 40 + 1), 1, width)
      sub(/ $/, ".", line)
      printf "%s\r\n", line
    }
  }' > "$1"
}

# The header of the saved e-mails, as a mail client saves one (LF line
# ends), up to the Content-Type field, which the caller gives.
email_header() { # content type
  printf '%s\n' "Return-Path: <margaret@example.org>" \
    "Received: from mail.example.org by mx.example.net; Fri, 18 Dec 2026 21:47:05 +0000" \
    "Message-ID: <20261218214703.4711@example.org>" \
    "From: =?UTF-8?Q?Margar=C3=A9t_Okafor?= <margaret@example.org>" \
    "To: Tom <tom@example.net>" "Subject: Re: winter swap meet" \
    "Date: Fri, 18 Dec 2026 21:47:03 +0000" "MIME-Version: 1.0" "Content-Type: $1"
}

# A saved e-mail: multipart/alternative of a quoted-printable text and its
# HTML, 100 lines in all.
make_email() { # file
  {
    email_header 'multipart/alternative; boundary="b1"'
    printf '\n--b1\nContent-Type: text/plain; charset=utf-8\n'
    printf 'Content-Transfer-Encoding: quoted-printable\n\n'
    awk 'BEGIN { for (k = 1; k <= 40; k++)
      print "Line " k ": the swap meet is on the second Saturday, caf=C3=A9 at the hall." }'
    printf '\n--b1\nContent-Type: text/html; charset=utf-8\n'
    printf 'Content-Transfer-Encoding: quoted-printable\n\n'
    awk 'BEGIN { for (k = 1; k <= 39; k++) print "<p>Line " k ": the swap meet is on the second Saturday</p>" }'
    printf -- '--b1--\n'
  } > "$1"
}

# A large saved e-mail: about 1 MB of quoted-printable text, then a 7 MiB
# attachment in base64 (random bytes: as dear to decode as any).
make_big_email() { # file
  {
    printf 'From: Margaret Okafor <margaret@example.org>\nSubject: Re: the photos\n'
    printf 'Date: Fri, 18 Dec 2026 21:47:03 +0000\nMIME-Version: 1.0\n'
    printf 'Content-Type: multipart/mixed; boundary="b1"\n\n--b1\n'
    printf 'Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n'
    awk 'BEGIN { for (k = 1; k <= 13500; k++)
      print "Line " k ": the swap meet is on the second Saturday, caf=C3=A9 at the hall on Mill Road." }'
    printf '\n--b1\nContent-Type: image/jpeg; name="meet.jpg"\nContent-Disposition: attachment\n'
    printf 'Content-Transfer-Encoding: base64\n\n'
    head -c $((7 * 1024 * 1024)) /dev/urandom | base64 -w 76
    printf -- '--b1--\n'
  } > "$1"
}

# An e-mail of 200,000 empty parts before its text: what each part costs.
make_parts_email() { # file
  {
    printf 'From: Margaret Okafor <margaret@example.org>\nSubject: Re: parts\n'
    printf 'Content-Type: multipart/mixed; boundary="b1"\n\n'
    awk 'BEGIN { for (k = 1; k <= 200000; k++) print "--b1" }'
    printf -- '--b1\nContent-Type: text/plain\n\nHi Tom,\n--b1--\n'
  } > "$1"
}

# An e-mail of HTML alone (as shops and newsletters send): PARAGRAPHS
# paragraphs of LINES lines each, in quoted-printable UTF-8. 100 lines in
# all with one line a paragraph; the 10 MiB one has long paragraphs, so
# that its tags stay as few as a real page's.
make_html_email() { # file paragraphs lines
  {
    email_header 'text/html; charset=utf-8'
    printf 'Content-Transfer-Encoding: quoted-printable\n\n<html><body>\n'
    awk -v paragraphs="$2" -v lines="$3" 'BEGIN {
      for (p = 1; p <= paragraphs; p++) {
        printf "<p>"
        for (k = 1; k <= lines; k++) {
          printf "Line %d: the swap meet is on the second Saturday, caf=C3=A9 at the hall", k
          print (k < lines ? " =" : "</p>")
        }
      }
    }'
    printf '</body></html>\n'
  } > "$1"
}

# A text of 100 lines sent as format=flowed: 31 quoted paragraphs of two
# lines, which join into lines of about 84 columns that are wrapped again.
make_flowed_email() { # file
  {
    email_header 'text/plain; charset=utf-8; format=flowed'
    printf 'Content-Transfer-Encoding: 8bit\n\n'
    awk 'BEGIN { for (k = 1; k <= 31; k++) {
      print "> Line " k ": the swap meet is on the second Saturday, "
      print "> caf\303\251 at the hall on Mill Road."
      print ""
    } }'
  } > "$1"
}

# A message saved by an offline mail reader (MultiMail): the record header
# of 72 '=', its label lines and 72 '-', then LINES lines in all of WIDTH
# characters, LF line ends, and the empty line after the body.
make_offline_save() { # file lines width
  awk -v lines="$2" -v width="$3" 'BEGIN {
    rule = sprintf("%72s", ""); eq = rule; dash = rule
    gsub(/ /, "=", eq); gsub(/ /, "-", dash)
    print eq
    print " System: Mill Road BBS"; print "   Area: Main Board"
    print "   Date: 12-18-26 21:47"; print "   From: Margaret Okafor"
    print "     To: All"; print "   Subj: Re: winter swap meet"
    print dash
    words = "the swap meet is on the second Saturday at the hall on Mill Road, tables are free for members "
    while (length(words) < 2 * width + 50) words = words words
    for (k = 10; k <= lines; k++) {
      line = substr("Line " k ": " substr(words, (k * 7) % 40 + 1), 1, width)
      sub(/ $/, ".", line)
      print line
    }
    print ""
  }' > "$1"
}
