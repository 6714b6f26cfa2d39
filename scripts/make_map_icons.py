# Draws the site map toolbar's 16 x 15 icons as XPM files: python3 scripts/make_map_icons.py resources
import math, sys
W, H = 16, 15
PAL = {'.': 'None', '#': '#000000', 'b': '#1F4FBF', 'g': '#808080', 'w': '#FFFFFF', 'r': '#C02020', 'y': '#F0E0A0'}

def blank():
    return [['.'] * W for _ in range(H)]

def px(img, x, y, c):
    if 0 <= x < W and 0 <= y < H:
        img[y][x] = c

def line(img, x0, y0, x1, y1, c):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        px(img, round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

def rect(img, x0, y0, x1, y1, c, fill=None):
    if fill:
        for y in range(y0 + 1, y1):
            for x in range(x0 + 1, x1):
                px(img, x, y, fill)
    line(img, x0, y0, x1, y0, c); line(img, x1, y0, x1, y1, c)
    line(img, x1, y1, x0, y1, c); line(img, x0, y1, x0, y0, c)

def circle(img, cx, cy, r, c, fill=None):
    for y in range(H):
        for x in range(W):
            d = math.hypot(x - cx, y - cy)
            if fill and d < r - 0.5:
                px(img, x, y, fill)
            if abs(d - r) < 0.5:
                px(img, x, y, c)

def magnifier(sign):
    img = blank()
    circle(img, 6, 6, 4.6, '#', 'w')
    line(img, 9, 9, 13, 13, '#'); line(img, 10, 9, 14, 13, '#'); line(img, 9, 10, 13, 14, '#')
    line(img, 4, 6, 8, 6, 'b')
    if sign == '+':
        line(img, 6, 4, 6, 8, 'b')
    return img

def default_view():
    img = blank()
    rect(img, 1, 1, 14, 13, '#', 'y')
    line(img, 3, 11, 7, 4, 'r'); line(img, 7, 4, 12, 9, 'r')
    px(img, 3, 11, '#'); px(img, 12, 9, '#')
    return img

def hfit():
    img = blank()
    line(img, 1, 2, 1, 12, '#'); line(img, 14, 2, 14, 12, '#')
    line(img, 3, 7, 12, 7, 'b')
    for d in (1, 2):
        line(img, 3 + d, 7 - d, 3 + d, 7 + d, 'b'); line(img, 12 - d, 7 - d, 12 - d, 7 + d, 'b')
    return img

def vfit():
    img = blank()
    line(img, 2, 0, 13, 0, '#'); line(img, 2, 14, 13, 14, '#')
    line(img, 7, 2, 7, 12, 'b'); line(img, 8, 2, 8, 12, 'b')
    for d in (1, 2):
        line(img, 7 - d, 2 + d, 8 + d, 2 + d, 'b'); line(img, 7 - d, 12 - d, 8 + d, 12 - d, 'b')
    return img

def scales():
    img = blank()
    rect(img, 0, 4, 15, 10, '#', 'y')
    for x in range(2, 15, 2):
        line(img, x, 5, x, 6 if x % 4 else 8, '#')
    return img

def grid():
    img = blank()
    for v in (1, 5, 9, 13):
        line(img, v, 1, v, 13, 'g'); line(img, 1, v, 13, v, 'g')
    rect(img, 1, 1, 13, 13, '#')
    return img

def coords():
    img = blank()
    circle(img, 7, 7, 6.2, '#', 'w')
    line(img, 1, 7, 13, 7, 'b'); line(img, 7, 1, 7, 13, 'b')
    for y in range(H):
        for x in range(W):
            d = math.hypot((x - 7) * 2.2, y - 7)
            if abs(d - 6.2) < 0.6 and abs(x - 7) < 4:
                px(img, x, y, 'b')
    return img

def write(path, name, img):
    used = sorted({c for row in img for c in row})
    with open(path, 'w') as f:
        f.write('/* XPM */\nstatic const char* %s[] = {\n"%d %d %d 1",\n' % (name, W, H, len(used)))
        for c in used:
            f.write('"%s c %s",\n' % (c, PAL[c]))
        for i, row in enumerate(img):
            f.write('"%s"%s\n' % (''.join(row), ',' if i < H - 1 else ''))
        f.write('};\n')

out = sys.argv[1]
for name, img in [('map_default', default_view()), ('map_hfit', hfit()), ('map_vfit', vfit()),
                  ('map_zoomin', magnifier('+')), ('map_zoomout', magnifier('-')), ('map_scales', scales()),
                  ('map_grid', grid()), ('map_coords', coords())]:
    write('%s/toolbar_%s.xpm' % (out, name), name, img)
