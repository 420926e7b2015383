#!/usr/bin/python3
# Writes the seed corpora of fuzz/bmp_decoder.cpp and fuzz/image_loading.cpp
# from the BMP fixtures and PNG twins of the image decoder tests
# (tests/platform/gdiplus/codec/data, made by make_bmp_fixtures.py there).
import os
import shutil

here = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(here, '..', '..', 'tests', 'platform', 'gdiplus', 'codec', 'data')
names = sorted(n for n in os.listdir(fixtures) if n.endswith('.bmp') or n.endswith('.png'))
for corpus, suffixes in (('bmp_decoder', ('.bmp',)), ('image_loading', ('.bmp', '.png'))):
    d = os.path.join(here, corpus)
    os.makedirs(d, exist_ok=True)
    for n in names:
        if n.endswith(suffixes):
            shutil.copyfile(os.path.join(fixtures, n), os.path.join(d, n))
