#!/usr/bin/env python3
"""Writes resources/Texture, the weave library a fresh install starts with:
the common foundation weaves (plain, twills, satins) by repeat size, a few
derived weaves (baskets, ribs, broken and pointed twills) and a special
weave. Run from the repository root.

A weave is a matrix with one row per pick and one column per end; 1 marks a
cell where the end lies over the pick."""
import os
import struct


def weave_record(name, width, height, cell):
    cells = bytes(1 if cell(r, c) else 0 for r in range(height) for c in range(width))
    return (struct.pack('<I', len(name)) + name.encode('utf-16-le')
            + struct.pack('<hhh', 0, width, height) + cells)


def item_file(path, name, weaves):
    body = struct.pack('<I', len(name)) + name.encode('utf-16-le')
    body += struct.pack('<i', len(weaves))
    for weave in weaves:
        body += weave_record(*weave)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as out:
        out.write(body)


def twill(up, down):
    n = up + down
    return ('%d/%d' % (up, down), n, n, lambda r, c: (c - r) % n < up)


def satin(n, step, warp_faced):
    name = '%s %d step %d' % ('Warp' if warp_faced else 'Weft', n, step)
    return (name, n, n, lambda r, c: (c == (r * step) % n) != warp_faced)


def pointed(n):
    # The position of a column or row along a zigzag of period 2n - 2.
    period = 2 * n - 2
    return lambda i: i % period if i % period < n else period - i % period


def main():
    root = os.path.join('resources', 'Texture')
    found = os.path.join(root, 'Found')
    deriv = os.path.join(root, 'Deriv')

    item_file(os.path.join(found, 'Plain', '2.ttd'), '2',
              [('1/1', 2, 2, lambda r, c: (r + c) % 2 == 0)])
    for n, pairs in ((3, ((2, 1), (1, 2))), (4, ((2, 2), (3, 1), (1, 3))),
                     (5, ((3, 2), (2, 3), (4, 1), (1, 4)))):
        item_file(os.path.join(found, 'Twill', '%d.ttd' % n), str(n),
                  [twill(up, down) for up, down in pairs])
    for n, steps in ((5, (2, 3)), (7, (2, 3)), (8, (3, 5))):
        item_file(os.path.join(found, 'Satin', '%d.ttd' % n), str(n),
                  [satin(n, step, faced) for step in steps for faced in (False, True)])

    item_file(os.path.join(deriv, 'Plain', 'Basket.ttd'), 'Basket', [
        ('Basket 2/2', 4, 4, lambda r, c: (r // 2 + c // 2) % 2 == 0),
        ('Basket 3/3', 6, 6, lambda r, c: (r // 3 + c // 3) % 2 == 0),
    ])
    item_file(os.path.join(deriv, 'Plain', 'Rib.ttd'), 'Rib', [
        ('Warp Rib 2/2', 2, 4, lambda r, c: (r // 2 + c) % 2 == 0),
        ('Weft Rib 2/2', 4, 2, lambda r, c: (r + c // 2) % 2 == 0),
    ])
    broken = (0, 1, 3, 2)
    zig = pointed(4)
    item_file(os.path.join(deriv, 'Twill', 'Broken Twill.ttd'), 'Broken Twill', [
        ('Broken Twill 2/2', 4, 4, lambda r, c: (broken[c] - r) % 4 < 2),
    ])
    item_file(os.path.join(deriv, 'Twill', 'Pointed Twill.ttd'), 'Pointed Twill', [
        ('Pointed Twill 2/2', 6, 4, lambda r, c: (zig(c) - r) % 4 < 2),
        ('Pointed Twill 3/1', 6, 4, lambda r, c: (zig(c) - r) % 4 < 3),
    ])
    item_file(os.path.join(root, 'Special', 'Diamond.ttd'), 'Diamond', [
        ('Diamond 6', 6, 6, lambda r, c: (zig(c) - zig(r)) % 4 < 2),
    ])


if __name__ == '__main__':
    main()
