#!/usr/bin/env python3
"""Writes resources/Bin/OrderSheet.fst, the order-sheet editor's start
template: a one-page order form with fields in fill-in order, a picture box,
notes and a signature pad. Run from the repository root."""
import struct

def i32(v): return struct.pack('<i', v)
def u32(v): return struct.pack('<I', v)
def u8(v): return struct.pack('<B', v)
def u16(v): return struct.pack('<H', v)
def text(s):
    b = s.encode('ascii')
    return u32(len(b)) + b
def rect(l, t, r, b): return i32(l) + i32(t) + i32(r) + i32(b)
def head(kind, r, border=0, colour=0):
    out = u8(kind) + rect(*r) + u8(border)
    return out + (u32(colour) if border else b'')
def text_part(align, font=None):
    if font is None:
        return u8(0) + u8(align)
    face, size, style = font
    return u8(1) + u8(1) + u32(0) + text(face) + i32(size) + u8(style) + u8(align)

def edit_tail(order, name):
    return text_part(3) + i32(order) + text(name) + b''.join(text('') for _ in range(5))
def date_tail(order, name):
    return text_part(4) + text('') + text(name) + i32(order)
def number_tail(serial, decimals, order, name):
    return text_part(5) + i32(serial) + i32(decimals) + u8(0) + u8(1) + text(name) + text('') + i32(order)
def formula_tail(serial, expression, decimals, name):
    return (text_part(5) + i32(serial) + text(expression) + i32(decimals) + u8(0) + u8(1) + text(name)
            + text('') + i32(-1) + u8(0))

def input_(r, caption, split, value_kind, value_tail):
    w, h = r[2] - r[0], r[3] - r[1]
    return (head(12, r) + text_part(3) + u32(0) + u8(0) + text(caption) + i32(split) + u8(1)
            + u8(value_kind) + rect(split, 0, w, h) + value_tail)

def label(r, s, align=3, font=None):
    return head(8, r) + text_part(align, font) + text(s)

elements = [
    label((40, 30, 1176, 90), 'ORDER SHEET', 4, ('MS Sans Serif', 20, 1)),
    head(2, (40, 100, 1176, 1690)) + u32(0) + u8(1),
    input_((60, 120, 600, 160), 'Customer', 140, 9, edit_tail(0, 'Customer')),
    input_((620, 120, 1156, 160), 'Design', 140, 9, edit_tail(1, 'Design')),
    input_((60, 170, 600, 210), 'Date', 140, 7, date_tail(2, 'Date')),
    input_((620, 170, 1156, 210), 'Quantity', 140, 5, number_tail(1, 0, 3, 'Quantity')),
    input_((60, 220, 600, 260), 'Width (cm)', 140, 5, number_tail(2, 1, 4, 'Width')),
    input_((620, 220, 1156, 260), 'Unit price', 140, 5, number_tail(3, 2, 5, 'Price')),
    input_((620, 270, 1156, 310), 'Total', 140, 6, formula_tail(1, 'N1*N3', 2, 'Total')),
    head(1, (40, 320, 1176, 320)) + u8(0) + u32(0) + u8(2),
    head(11, (60, 340, 600, 900), 1, 0) + text_part(0) + i32(-1) + u8(0) + text('Design picture') + text('') + u16(0),
    head(10, (620, 340, 1156, 900), 1, 0) + text_part(0) + text('Notes') + text('') + i32(16) + i32(6) + u8(0),
    label((60, 1560, 300, 1590), 'Signature'),
    head(4, (60, 1590, 560, 1670), 2, 0) + u16(0),
]

body = (u32(7) + text('Order Sheet') + i32(160) + rect(0, 0, 1216, 1728) + u8(0) + u8(0)
        + u32(len(elements)) + i32(7) + b''.join(elements))
with open('resources/Bin/OrderSheet.fst', 'wb') as f:
    f.write(body)
