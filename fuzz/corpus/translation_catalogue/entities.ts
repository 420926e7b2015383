<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainMenu</name>
    <message>
        <location filename="../main_menu.cpp" line="12"/>
        <source>Man overboard</source>
        <translation>Mann über Bord</translation>
    </message>
    <message>
        <source>Save &amp; close</source>
        <translatorcomment>not a translation</translatorcomment>
        <translation>Speichern &amp; schließen</translation>
    </message>
    <message>
        <source>Say &quot;hi&quot; &apos;now&apos;</source>
        <translation>Sag &#34;hallo&#x22; &#x2019;jetzt&#8217;</translation>
    </message>
    <message>
        <source>a &lt;b&gt; c</source>
        <translation>ein &lt;b&gt; c</translation>
    </message>
    <message>
        <source>First line
second line</source>
        <translation>Erste Zeile
zweite Zeile</translation>
    </message>
    <message>
        <source>Unfinished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draft</source>
        <translation type="unfinished">Entwurf</translation>
    </message>
    <message>
        <source>Twice</source>
        <translation>Erstes Mal</translation>
    </message>
    <message>
        <source>Twice</source>
        <translation>Zweites Mal</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>Man overboard</source>
        <translation>MOB</translation>
    </message>
</context>
</TS>
