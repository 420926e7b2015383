#!/usr/bin/env python3
# Writes expected_entities.txt: for every message of entities.ts, the text
# tr(context, source) must give, as an XML parser reads the file. A message
# whose translation is empty gives its source; a later message with the same
# context and source wins. One line per message: context, source and result,
# each as hex of its UTF-8 bytes, separated by tabs.
import os
import xml.etree.ElementTree as ET

here = os.path.dirname(os.path.abspath(__file__))
root = ET.parse(os.path.join(here, 'entities.ts')).getroot()
result = {}
for context in root.iter('context'):
    name = context.findtext('name')
    for message in context.iter('message'):
        source = message.findtext('source') or ''
        translation = message.findtext('translation') or ''
        result[(name, source)] = translation if translation else source
with open(os.path.join(here, 'expected_entities.txt'), 'w') as out:
    for (name, source), text in sorted(result.items()):
        out.write('\t'.join(s.encode('utf-8').hex() for s in (name, source, text)) + '\n')
