# Writes listino_biff8.xls: a minimal OLE compound file holding a BIFF8 workbook with two sheets
# ("Articoli" with shared strings, a date and a number; "Vuoto"). Run: python3 crea_listino_biff8.py out.xls
import struct, sys
def rec(t, data=b''): return struct.pack('<HH', t, len(data)) + data
def ustr8(s):  # 1-byte length, compressed (Latin-1) chars
    b = s.encode('latin-1'); return struct.pack('<BB', len(b), 0) + b
def ustr16(s):
    b = s.encode('latin-1'); return struct.pack('<HB', len(b), 0) + b
bof = lambda dt: rec(0x0809, struct.pack('<HHHHII', 0x0600, dt, 0x0DBB, 0x07CC, 0, 6))
strings = ['Codice', 'Descrizione', 'Data', 'A001', 'Caff\xe8 in grani']
def xf(ifmt):  # BIFF8 XF, cell style
    return rec(0x00E0, struct.pack('<HHHBBBBIIH', 0, ifmt, 0x0001 & 0, 0x20, 0, 0, 0, 0, 0, 0x20C0))
def globals_(offsets):
    g = bof(5) + rec(0x0042, struct.pack("<H", 0x04E4))
    g += b''.join(xf(0) for _ in range(15)) + xf(0) + xf(14)   # 0..15 style/default, 16 date
    for name, off in zip(['Articoli', 'Vuoto'], offsets):
        g += rec(0x0085, struct.pack('<IH', off, 0) + ustr8(name))
    sst = struct.pack('<II', len(strings), len(strings)) + b''.join(ustr16(s) for s in strings)
    g += rec(0x00FC, sst)
    g += rec(0x1234, b'\0' * 100) * 42  # padding so the stream lives in regular sectors
    g += rec(0x000A)
    return g
def sheet1():
    s = bof(0x10) + rec(0x0200, struct.pack('<IIHHH', 0, 2, 0, 4, 0))
    s += rec(0x00FD, struct.pack('<HHHI', 0, 0, 15, 0))
    s += rec(0x00FD, struct.pack('<HHHI', 0, 1, 15, 1))
    s += rec(0x00FD, struct.pack('<HHHI', 0, 2, 15, 2))
    s += rec(0x00FD, struct.pack('<HHHI', 1, 0, 15, 3))
    s += rec(0x00FD, struct.pack('<HHHI', 1, 1, 15, 4))
    s += rec(0x0203, struct.pack('<HHHd', 1, 2, 16, 45000.0))
    s += rec(0x0203, struct.pack('<HHHd', 1, 3, 15, 12.25))
    return s + rec(0x000A)
def sheet2():
    return bof(0x10) + rec(0x0200, struct.pack('<IIHHH', 0, 0, 0, 0, 0)) + rec(0x000A)
g0 = globals_([0, 0])
o1 = len(g0); s1 = sheet1(); o2 = o1 + len(s1); s2 = sheet2()
wb = globals_([o1, o2]) + s1 + s2
assert len(globals_([o1, o2])) == len(g0)
SEC = 512
nsec = (len(wb) + SEC - 1) // SEC
wbp = wb + b'\0' * (nsec * SEC - len(wb))
FREE, END, FATS = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD
fat = [FATS] + [i + 2 for i in range(nsec - 1)] + [END] + [END]
dirsec = 1 + nsec
fat += [FREE] * (128 - len(fat))
fatb = struct.pack('<128I', *fat)
def dentry(name, typ, start, size, child=FREE):
    n = (name + '\0').encode('utf-16-le') if name else b''
    e = n + b'\0' * (64 - len(n))
    e += struct.pack('<HBB', len(n), typ, 1) + struct.pack('<III', FREE, FREE, child)
    e += b'\0' * 16 + struct.pack('<I', 0) + b'\0' * 16 + struct.pack('<IIi', start, size, 0)
    assert len(e) == 128
    return e
dirb = dentry('Root Entry', 5, END, 0, 1) + dentry('Workbook', 2, 1, len(wb)) + b'\0' * 256
hdr = b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1' + b'\0' * 16 + struct.pack('<HHHHH', 0x3E, 3, 0xFFFE, 9, 6)
hdr += b'\0' * 6 + struct.pack('<IIIIIIIII', 0, 1, dirsec, 0, 4096, END, 0, END, 0)
hdr += struct.pack('<I', 0) + struct.pack('<108I', *([FREE] * 108))
assert len(hdr) == 512
open(sys.argv[1], 'wb').write(hdr + fatb + wbp + dirb)
