#!/usr/bin/env python3
"""Which scripture lines can be typed from the readings the round screen shows?

Types each line's shown readings (ー dropped: it only lengthens a vowel; a
kanji read as ー alone, 応 of 是故応頂礼, is that vowel drawn out: おう) into
Mozc through mozc_emacs_helper, as romaji, and converts. A line counts as
typeable when it can be cut into pieces that each convert to their own text
(the player may convert a line piece by piece). With --first, a line counts
only when the first conversion of its whole reading is the line itself.
Block 4 is typed from its phrases' readings (content/verse_phrases.cpp).
Prints one JSON object per line, then a summary. Run it through
measure-readings.sh: Mozc refuses root.

With --pieces (and --first), each line is typed piece by piece, as the game's
dictionary cuts it: a sutra line into a head and a tail, each of at least
two characters with a kanji and three kana of reading (念彼 + 観音力), at
every such cut; a verse line into its phrases. Each piece is converted once
and its first candidate taken; a piece of kana alone is kept as typed. A
line counts when it comes out exactly at every cut; a line with no cut is
converted whole. Each cut is typed in a session of its own, each piece
committed before the next (Mozc converts a piece after the ones before it).
The misses are listed with the lines they cost.

With --everyday README.md, the characters of the README's guide are typed
with the everyday readings it gives (かれ for 彼 ...).

usage: measure_readings.py [--first] [--pieces] [--everyday README.md] content/scripture_table.cpp content/verse_phrases.cpp
"""
import collections
import json
import re
import subprocess
import sys

base = {
 'あ':'a','い':'i','う':'u','え':'e','お':'o','か':'ka','き':'ki','く':'ku','け':'ke','こ':'ko',
 'さ':'sa','し':'si','す':'su','せ':'se','そ':'so','た':'ta','ち':'ti','つ':'tu','て':'te','と':'to',
 'な':'na','に':'ni','ぬ':'nu','ね':'ne','の':'no','は':'ha','ひ':'hi','ふ':'hu','へ':'he','ほ':'ho',
 'ま':'ma','み':'mi','む':'mu','め':'me','も':'mo','や':'ya','ゆ':'yu','よ':'yo',
 'ら':'ra','り':'ri','る':'ru','れ':'re','ろ':'ro','わ':'wa','を':'wo','ん':"nn",
 'が':'ga','ぎ':'gi','ぐ':'gu','げ':'ge','ご':'go','ざ':'za','じ':'zi','ず':'zu','ぜ':'ze','ぞ':'zo',
 'だ':'da','ぢ':'di','づ':'du','で':'de','ど':'do','ば':'ba','び':'bi','ぶ':'bu','べ':'be','ぼ':'bo',
 'ぱ':'pa','ぴ':'pi','ぷ':'pu','ぺ':'pe','ぽ':'po','ぁ':'xa','ぃ':'xi','ぅ':'xu','ぇ':'xe','ぉ':'xo',
 'ゃ':'xya','ゅ':'xyu','ょ':'xyo','っ':'xtu','ゎ':'xwa','ゐ':'wi','ゑ':'we','ゔ':'vu',
 '、':',','。':'.','「':'[','」':']','ー':'-','！':'!','？':'?',
}
def romaji(kana):
    out=[]; i=0
    while i < len(kana):
        c=kana[i]; n=kana[i+1] if i+1<len(kana) else ''
        if n and n in 'ゃゅょ' and c in base and c not in 'ゃゅょっ' and len(base[c])>=2:
            stem=base[c][:-1]
            y={'ゃ':'ya','ゅ':'yu','ょ':'yo'}[n]
            if stem in ('s',): r='sy'+y[1]
            elif stem=='t': r='ty'+y[1]
            else: r=stem+y
            out.append(r); i+=2; continue
        if c=='っ' and n and n in base and base[n][0] not in 'aiueon,.[]-!?x':
            out.append(base[n][0]); i+=1; continue
        if c=='ん':
            out.append('nn'); i+=1; continue
        if c not in base: raise ValueError('no romaji for '+c)
        out.append(base[c]); i+=1
    return ''.join(out)

def parse_candidates(resp):
    m = resp.find('(all-candidate-words')
    if m < 0: return []
    return re.findall(r'\(value \. "((?:[^"\\]|\\.)*)"\)', resp[m:])

def parse_segments(resp):
    m = resp.find('(preedit')
    # The preedit lists its segments as ((annotation . A)(value . V)(value-length . N)(key . K)).
    segs = re.findall(r'\(\(annotation \. (\w+)\)\(value \. "((?:[^"\\]|\\.)*)"\)\(value-length \. \d+\)\(key \. "((?:[^"\\]|\\.)*)"\)\)', resp[m:]) if m>=0 else []
    return segs

class Mozc:
    def __init__(self):
        self.p = subprocess.Popen(['mozc_emacs_helper'], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.p.stdout.readline()
        self.n = 0
        self.sid = re.search(r'emacs-session-id \. (\d+)', self.send('CreateSession')).group(1)
    def send(self, cmd):
        self.n += 1
        self.p.stdin.write(f'({self.n} {cmd})\n'); self.p.stdin.flush()
        return self.p.stdout.readline()
    def key(self, k):
        return self.send(f'SendKey {self.sid} {k}')
    def first_conversion(self, kana):
        """The whole composition after typing kana and one Space."""
        self.reset()
        for ch in romaji(kana):
            self.key(ord(ch))
        segs = parse_segments(self.key('space'))
        self.reset()
        return ''.join(s[1] for s in segs)
    def commit_pieces(self, pieces):
        """The first candidate of each piece (kana, kana alone?) of a fresh
        composition, each committed with Enter before the next is typed, so
        that Mozc converts a piece after the ones before it, as a player
        converting piece by piece meets it. A piece of kana alone is
        committed as typed."""
        sid = self.sid
        self.sid = re.search(r'emacs-session-id \. (\d+)', self.send('CreateSession')).group(1)
        out = []
        for kana, plain in pieces:
            for ch in romaji(kana):
                self.key(ord(ch))
            if plain:
                out.append(kana)
            else:
                out.append(''.join(s[1] for s in parse_segments(self.key('space'))))
            self.key('enter')
        self.send(f'DeleteSession {self.sid}')
        self.sid = sid
        return out
    def reset(self):
        self.key('escape'); self.key('escape'); self.key('escape')
    def can_convert(self, kana, target):
        """True when the target can be chosen segment by segment after one conversion."""
        self.reset()
        r = ''
        for ch in romaji(kana):
            r = self.key(ord(ch))
        r = self.key('space')
        rest = target
        segs = parse_segments(r)
        for k in range(len(segs)):
            cands = parse_candidates(r)
            cur = [s for s in parse_segments(r) if s[0] == 'highlight']
            if cur: cands = [cur[0][1]] + cands
            best = max((c for c in cands if rest.startswith(c)), key=len, default=None)
            if best is None:
                self.reset(); return False
            rest = rest[len(best):]
            if k + 1 < len(segs): r = self.key('right')
        self.reset()
        return rest == ''


def main():
    args = sys.argv[1:]
    first = pieces = False
    while args and args[0] in ('--first', '--pieces'):
        first = first or args[0] == '--first'
        pieces = pieces or args[0] == '--pieces'
        args = args[1:]
    # --everyday README.md: the characters of the README's guide typed with the
    # everyday readings it gives in place of the shown ones.
    everyday = {}
    if args[0] == '--everyday':
        guide = open(args[1], encoding='utf-8').read()
        guide = guide[guide.index('### Typing without the dictionary'):]
        for c, shown, typed in re.findall(r'^\| (\S) \| (\S+) \| (\S+)', guide, re.M):
            everyday[c] = typed
        once = guide[guide.index('Once each:'):guide.index('A single kanji')]
        for c, shown, typed in re.findall(r'(\S) (\S+) → ([ぁ-ゖ]+)', once):
            everyday[c] = typed
        assert len(everyday) > 30, everyday
        args = args[2:]
    src = open(args[0], encoding='utf-8').read()
    m = re.search(r'kVersePhrases\[kLinesPerBlock\] = \{(.*?)\n\};', open(args[1], encoding='utf-8').read(), re.S)
    words = re.findall(r'^\s*"([^"]*)",', m.group(1), re.M)
    assert len(words) == 60, len(words)
    blocks = []
    for b in range(len(re.findall(r'constexpr LineSource kBlock\d+\[', src))):
        m = re.search(r'constexpr LineSource kBlock%d\[kLinesPerBlock\] = \{(.*?)\n\};' % b, src, re.S)
        blocks.append(re.findall(r'\{"([^"]*)", "([^"]*)"\}', m.group(1)))
    def vowel(kana):
        for v, row in zip('あいうえお', ('あかさたなはまやらわがざだばぱぁゃゎ', 'いきしちにひみりぎじぢびぴぃ',
                                        'うくすつぬふむゆるぐずづぶぷぅゅ', 'えけせてねへめれげぜでべぺぇ',
                                        'おこそとのほもよろをごぞどぼぽぉょ')):
            if kana in row: return v
        raise ValueError('no vowel in ' + kana)
    def is_kana(c): return '\u3041' <= c <= '\u309f' or c in '、。「」'
    def units(text, readings):
        """(char, typed reading) per character, or per kana run carrying one entry."""
        entries = [e for e in readings.split(',') if e != '']
        out = []; k = 0; i = 0
        while i < len(text):
            c = text[i]
            e = entries[k] if k < len(entries) else None
            if is_kana(c):
                if e and len(e) > 1 and text[i:i+len(e)] == e:
                    out.append((e, e)); i += len(e); k += 1; continue
                out.append((c, c)); i += 1; k += 1 if e is not None else 0; continue
            r = (e or '').replace('ー', '').strip()
            if not r and e and 'ー' in e and out:
                v = vowel(out[-1][1][-1])
                r = v + {'お': 'う', 'う': 'う', 'え': 'い'}.get(v, v)
            out.append((c, everyday.get(c, r))); i += 1; k += 1
        return out
    mz = Mozc()
    cache = {}
    def conv(kana, text):
        key = (kana, text)
        if key not in cache: cache[key] = bool(kana) and mz.can_convert(kana, text)
        return cache[key]
    def convertible(us):
        n = len(us)
        reach = [False] * (n + 1); reach[0] = True
        for s in range(n):
            if not reach[s]: continue
            for e in range(n, s, -1):
                if reach[e]: continue
                if conv(''.join(u[1] for u in us[s:e]), ''.join(u[0] for u in us[s:e])): reach[e] = True
        return reach[n]
    def trouble(us):
        """Characters no converting chunk of up to four units covers."""
        n = len(us); covered = [False] * n
        for s in range(n):
            for e in range(s + 1, min(n, s + 4) + 1):
                if conv(''.join(u[1] for u in us[s:e]), ''.join(u[0] for u in us[s:e])):
                    for j in range(s, e): covered[j] = True
        return [(us[j][0], us[j][1]) for j in range(n) if not covered[j]]
    def is_piece(us):
        """A head or tail the game's dictionary holds for a sutra line."""
        text = ''.join(u[0] for u in us)
        return len(text) >= 2 and not all(is_kana(c) for c in text) and len(''.join(u[1] for u in us)) >= 3
    def cuts(b, us):
        if b == 4: return [[[u] for u in us]] if len(us) > 1 else []
        # Never a tail from a small kana: ぎ + ゃ諦 is no cut a player makes.
        return [[us[:k], us[k:]] for k in range(1, len(us))
                if us[k][0][0] not in 'ぁぃぅぇぉっゃゅょゎ' and is_piece(us[:k]) and is_piece(us[k:])]
    def piece_by_piece(b, us):
        """Per cut the misses (typed, got, wanted) of its pieces' first candidates."""
        ways = cuts(b, us) or [[us]]
        out = []
        for way in ways:
            kanas = [''.join(u[1] for u in piece) for piece in way]
            wants = [''.join(u[0] for u in piece) for piece in way]
            gots = mz.commit_pieces([(k, all(is_kana(c) for c in w)) for k, w in zip(kanas, wants)])
            out.append([m for m in zip(kanas, gots, wants) if m[1] != m[2]])
        return out
    result = []
    for b in range(len(blocks)):
        for i, (text, readings) in enumerate(blocks[b]):
            if b < 4:
                us = units(text, readings)
            else:
                us = [tuple(reversed(p.split('/'))) if '/' in p else (p, p) for p in words[i].split('|')]
                us = [(t, k) for k, t in us]
            if pieces:
                ways = piece_by_piece(b, us)
                result.append({'block': b, 'line': i, 'text': text, 'ok': not any(ways),
                               'some': not all(ways), 'cuts': len(ways) if cuts(b, us) else 0,
                               'misses': sorted({m for w in ways for m in w})})
                print(json.dumps(result[-1], ensure_ascii=False), flush=True)
                continue
            if first:
                got = mz.first_conversion(''.join(u[1] for u in us))
                result.append({'block': b, 'line': i, 'text': text, 'ok': got == text, 'got': got})
                print(json.dumps(result[-1], ensure_ascii=False), flush=True)
                continue
            ok = convertible(us)
            result.append({'block': b, 'line': i, 'text': text, 'ok': ok, 'trouble': [] if ok else trouble(us)})
            print(json.dumps(result[-1], ensure_ascii=False), flush=True)

    bad = [r for r in result if not r['ok']]
    if pieces:
        ok = collections.Counter(r['block'] for r in result if r['ok'])
        some = collections.Counter(r['block'] for r in result if r['some'])
        whole = collections.Counter(r['block'] for r in result if not r['cuts'])
        print(f'{len(result) - len(bad)} of {len(result)} lines come out exactly piece by piece',
              'at every cut from the first candidates; by block:', dict(sorted(ok.items())))
        print(f'  at some cut: {sum(some.values())}; by block:', dict(sorted(some.items())))
        print(f'  no cut, converted whole: {sum(whole.values())}; by block:', dict(sorted(whole.items())))
        lines = collections.defaultdict(list)
        for r in bad:
            for kana, got, want in r['misses']: lines[(kana, got, want)].append(r['text'])
        for (kana, got, want), texts in sorted(lines.items(), key=lambda m: (-len(m[1]), m[0])):
            print(f'  {kana} gives {got} before {want}: {len(texts)} lines ({texts[0]} ...)')
        return
    if first:
        by_block = collections.Counter(r['block'] for r in result if r['ok'])
        print(f'{len(result) - len(bad)} of {len(result)} lines convert exactly at the first conversion;',
              'by block:', dict(sorted(by_block.items())))
        return
    by_block = collections.Counter(r['block'] for r in bad)
    chars = collections.Counter((c, k) for r in bad for c, k in r['trouble'])
    how = "the README guide's everyday readings" if everyday else 'their shown readings'
    print(f'{len(bad)} of {len(result)} lines cannot be typed from {how};',
          'by block:', dict(sorted(by_block.items())))
    for (c, k), n in chars.most_common():
        print(f'  {c} shown {k}: {n} lines')


if __name__ == '__main__':
    main()
