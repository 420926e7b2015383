#!/bin/sh
cd "$(dirname "$0")" && md5sum *.bin *.txt > md5sums.list
