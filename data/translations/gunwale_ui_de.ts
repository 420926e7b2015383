<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>BlockEditor</name>
    <message>
        <source>Man overboard</source>
        <translation>Mann über Bord</translation>
    </message>
</context>
<context>
    <name>Calibrator</name>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>Alle löschen</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Center Cubes</source>
        <translation>Würfel zentrieren</translation>
    </message>
    <message>
        <source>Create Line on Ground</source>
        <translation>Linie auf dem Boden erstellen</translation>
    </message>
    <message>
        <source>Create Vertical Line</source>
        <translation>Senkrechte Linie erstellen</translation>
    </message>
    <message>
        <source>Create Angle on Ground</source>
        <translation>Winkel auf dem Boden erstellen</translation>
    </message>
    <message>
        <source>To Background</source>
        <translation>In den Hintergrund</translation>
    </message>
    <message>
        <source>Hide Other Elements</source>
        <translation>Andere Elemente ausblenden</translation>
    </message>
    <message>
        <source>Display All Elements</source>
        <translation>Alle Elemente anzeigen</translation>
    </message>
    <message>
        <source>Measuring Line on Ground</source>
        <translation>Messlinie auf dem Boden</translation>
    </message>
    <message>
        <source>Measuring Vertical Line</source>
        <translation>Senkrechte Messlinie</translation>
    </message>
    <message>
        <source>Measuring Angle on Ground</source>
        <translation>Messwinkel auf dem Boden</translation>
    </message>
</context>
<context>
    <name>ConfigTabs</name>
    <message>
        <source>Ship Area</source>
        <translation>Schiffsbereich</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Kalibrierung</translation>
    </message>
    <message>
        <source>ROFO zones</source>
        <translation>ROFO-Zonen</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Prüfen</translation>
    </message>
    <message>
        <source>No-ROFO zones</source>
        <translation>No-ROFO-Zonen</translation>
    </message>
    <message>
        <source>Kiv Masks</source>
        <translation>Kiv-Masken</translation>
    </message>
</context>
<context>
    <name>Display</name>
    <message>
        <source>Person</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>Vehicle</source>
        <translation>Fahrzeug</translation>
    </message>
    <message>
        <source>Bicycle</source>
        <translation>Fahrrad</translation>
    </message>
    <message>
        <source>Motorcycle</source>
        <translation>Motorrad</translation>
    </message>
    <message>
        <source>Two-wheeler</source>
        <translation>Zweirad</translation>
    </message>
    <message>
        <source>Car</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Coupé</source>
        <translation>Coupé</translation>
    </message>
    <message>
        <source>Sedan</source>
        <translation>Limousine</translation>
    </message>
    <message>
        <source>Hatchback</source>
        <translation>Schrägheck</translation>
    </message>
    <message>
        <source>SUV</source>
        <translation>SUV</translation>
    </message>
    <message>
        <source>Pickup</source>
        <translation>Pick-up</translation>
    </message>
    <message>
        <source>Van</source>
        <translation>Transporter</translation>
    </message>
    <message>
        <source>Semi-trailer</source>
        <translation>Sattelzug</translation>
    </message>
    <message>
        <source>Truck</source>
        <translation>Lastwagen</translation>
    </message>
    <message>
        <source>Bus</source>
        <translation>Bus</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>Man overboard</source>
        <translation>Mann über Bord</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>No helpfile found for this page.</source>
        <translation>Für diese Seite wurde keine Hilfedatei gefunden.</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>Trajectories</source>
        <translation>Trajektorien</translation>
    </message>
    <message>
        <source>Object Outlines</source>
        <translation>Objektumrisse</translation>
    </message>
    <message>
        <source>Object Bounding Boxes</source>
        <translation>Objektrahmen</translation>
    </message>
</context>
<context>
    <name>Popup</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
</context>
<context>
    <name>RuleEditor</name>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Error loading Kiv task editor.</source>
        <translation>Fehler beim Laden des Kiv-Aufgabeneditors.</translation>
    </message>
    <message>
        <source>Kiv Task Editor</source>
        <translation>Kiv-Aufgabeneditor</translation>
    </message>
    <message>
        <source>Kiv task files (*.evl)</source>
        <translation>Kiv-Aufgabendateien (*.evl)</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>Alles löschen</translation>
    </message>
    <message>
        <source>Load...</source>
        <translation>Laden...</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Speichern unter...</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
</context>
<context>
    <name>Task_Wizard</name>
    <message>
        <source>Open manual</source>
        <translation>Handbuch öffnen</translation>
    </message>
    <message>
        <source>Script is invalid or too complex.</source>
        <translation>Das Skript ist ungültig oder zu komplex.</translation>
    </message>
</context>
<context>
    <name>VerifyEditor</name>
    <message>
        <source>Show all</source>
        <translation>Alle anzeigen</translation>
    </message>
    <message>
        <source>Show none</source>
        <translation>Keine anzeigen</translation>
    </message>
    <message>
        <source>Show Kiv masks</source>
        <translation>Kiv-Masken anzeigen</translation>
    </message>
    <message>
        <source>Show ship area</source>
        <translation>Schiffsbereich anzeigen</translation>
    </message>
    <message>
        <source>Show ROFO zones</source>
        <translation>ROFO-Zonen anzeigen</translation>
    </message>
    <message>
        <source>Show no-ROFO zones</source>
        <translation>No-ROFO-Zonen anzeigen</translation>
    </message>
    <message>
        <source>Show calibration</source>
        <translation>Kalibrierung anzeigen</translation>
    </message>
</context>
</TS>
