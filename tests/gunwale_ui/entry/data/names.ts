<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainMenu</name>
    <message>
        <source>Man overboard</source>
        <translation>Mann über Bord</translation>
    </message>
</context>
<context>
    <name>BlockEditor</name>
    <message>
        <source>Man overboard</source>
        <translation>MOB-Editor</translation>
    </message>
</context>
</TS>
