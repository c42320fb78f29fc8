#!/usr/bin/perl
# Lists every statement that holds a co_await together with a braced temporary or a
# capturing lambda, and exits 1 when there is one.
#
# g++ 12 destroys an aggregate built with braces, or a lambda's captures, twice when they are
# temporaries of a statement that suspends on co_await: a captured QPointer then frees its
# reference block while the object lives, a shared_ptr is released once too often. The C++ is
# valid, so the compiler says nothing; the sound form is to name the value first:
#     auto wait = Awaiter{clock, ms};   co_await wait;
#     auto provider = [auth] { ... };   co_await signIn(std::move(provider));
#
# Usage: check-coroutines.pl FILE...   (prints FILE:LINE: the statement)
use strict;
use warnings;

# Blanks comments, string and character literals (raw strings included), keeping every
# newline, so that offsets still map to lines and nothing inside a literal is matched.
sub blank_literals {
    my ($text) = @_;
    my $out = '';
    my $n = length $text;
    my $i = 0;
    while ($i < $n) {
        my $c = substr($text, $i, 1);
        my $two = substr($text, $i, 2);
        if ($two eq '//') {
            my $end = index($text, "\n", $i);
            $end = $n if $end < 0;
            $out .= ' ' x ($end - $i);
            $i = $end;
        } elsif ($two eq '/*') {
            my $end = index($text, '*/', $i + 2);
            $end = $end < 0 ? $n : $end + 2;
            (my $gap = substr($text, $i, $end - $i)) =~ s/[^\n]/ /g;
            $out .= $gap;
            $i = $end;
        } elsif ($c eq 'R' && substr($text, $i + 1, 1) eq '"' && ($i == 0 || substr($text, $i - 1, 1) !~ /\w/)) {
            my $open = index($text, '(', $i + 2);
            my $delim = substr($text, $i + 2, $open - $i - 2);
            my $close = index($text, ")$delim\"", $open);
            my $end = $close < 0 ? $n : $close + length($delim) + 2;
            (my $gap = substr($text, $i, $end - $i)) =~ s/[^\n]/ /g;
            $out .= 'R""' . substr($gap, 3);
            $i = $end;
        } elsif ($c eq '"' || ($c eq "'" && !($i > 0 && substr($text, $i - 1, 1) =~ /[0-9A-Fa-f]/))) {
            my $j = $i + 1;
            while ($j < $n) {
                my $d = substr($text, $j, 1);
                if ($d eq '\\') { $j += 2; next; }
                last if $d eq $c || $d eq "\n";
                $j++;
            }
            $j++;
            $out .= $c . (' ' x ($j - $i - 2)) . $c;
            $i = $j;
        } else {
            $out .= $c;
            $i++;
        }
    }
    return $out;
}

sub prev_char {
    my ($text, $i) = @_;
    $i-- while $i >= 0 && substr($text, $i, 1) =~ /\s/;
    return $i >= 0 ? (substr($text, $i, 1), $i) : ('', -1);
}

# A '}' met going backwards at depth 0 ends a block (the statement starts after it) unless it
# closes a braced initialiser: "Name{...}", "Name{}" or "Name<...>{...}".
sub closes_block {
    my ($text, $i) = @_;
    my ($before, $at) = prev_char($text, $i - 1);
    return 1 if $before eq ';' || $before eq '}';
    return 0 if $before ne '{';
    my ($ahead) = prev_char($text, $at - 1);
    return $ahead =~ /[\w>]/ ? 0 : 1;
}

sub statement_bounds {
    my ($text, $at) = @_;
    my ($paren, $brace) = (0, 0);
    my $start = 0;
    for (my $i = $at - 1; $i >= 0; $i--) {
        my $c = substr($text, $i, 1);
        if ($c eq ')') { $paren++; }
        elsif ($c eq '(') {
            if ($paren > 0) { $paren--; next; }
            my $head = substr($text, 0, $i);
            if ($head =~ /\b(?:if|while|for|switch)\s*$/) { $start = $i + 1; last; }
        } elsif ($c eq '}') {
            if ($paren == 0 && $brace == 0 && closes_block($text, $i)) { $start = $i + 1; last; }
            $brace++;
        } elsif ($c eq '{') {
            if ($brace > 0) { $brace--; next; }
            if ($paren == 0) { $start = $i + 1; last; }
        } elsif ($c eq ';' && $paren == 0 && $brace == 0) { $start = $i + 1; last; }
    }
    ($paren, $brace) = (0, 0);
    my $n = length $text;
    my $end = $n;
    for (my $i = $at; $i < $n; $i++) {
        my $c = substr($text, $i, 1);
        if ($c eq '(') { $paren++; }
        elsif ($c eq ')') { if ($paren == 0) { $end = $i; last; } $paren--; }
        elsif ($c eq '{') {
            my ($before) = prev_char($text, $i - 1);
            if ($paren == 0 && $brace == 0 && $before eq ')') { $end = $i; last; }
            $brace++;
        } elsif ($c eq '}') { if ($brace == 0) { $end = $i; last; } $brace--; }
        elsif ($c eq ';' && $paren == 0 && $brace == 0) { $end = $i; last; }
    }
    return ($start, $end);
}

my %keyword = map { $_ => 1 } qw(else do return co_return co_yield try const_cast static_cast);

sub offending_shape {
    my ($statement) = @_;
    # A lambda with captures: '[' that opens an expression, a non-empty capture list, then the
    # parameters or the body.
    while ($statement =~ /(^|[(,={;]|\breturn|\bco_await)\s*\[([^\[\]]*)\]\s*(?:\(|\{|mutable\b|->)/g) {
        return 'a capturing lambda' if $2 =~ /\S/;
    }
    while ($statement =~ /\b([A-Za-z_][\w:]*)\s*(?:<[^;{}()]*>)?\s*\{/g) {
        return "a braced temporary ($1\{...})" unless $keyword{$1};
    }
    return 'a braced argument' if $statement =~ /[(,=]\s*\{/;
    return undef;
}

my $found = 0;
for my $file (@ARGV) {
    open(my $fh, '<', $file) or die "$file: $!\n";
    local $/;
    my $raw = <$fh>;
    close $fh;
    my $text = blank_literals($raw);
    my %seen;
    while ($text =~ /\bco_await\b/g) {
        my $at = $-[0];
        my ($start, $end) = statement_bounds($text, $at);
        next if $seen{$start}++;
        my $shape = offending_shape(substr($text, $start, $end - $start)) or next;
        my $line = 1 + (substr($text, 0, $at) =~ tr/\n//);
        (my $shown = substr($raw, $start, $end - $start)) =~ s/\s+/ /g;
        $shown =~ s/^ //;
        $shown = substr($shown, 0, 140) . ' ...' if length $shown > 140;
        print "$file:$line: $shape: $shown\n";
        $found = 1;
    }
}
exit $found;
