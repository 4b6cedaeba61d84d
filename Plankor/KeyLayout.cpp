// The touch keyboard draws its keys itself: a key's face, as Tasti describes it, is copied
// into the key's Keyboard rows (labels, font size, colour, size flags and key type).
#include "stdafx.h"
#include "KeyFaceValue.h"
#include "PlankorDlg.h"
#include "ProjectSupport.h"

void CPlankorDlg::WriteKeyLayout(CString commandId, int key, CString layer, CString row, CString col,
                                 CString keyType, int multiplicity)
{
    const int L = atoi(layer);
    const int n = 45 * (L > 2 ? L - 3 : 0) + key;
    // The other of layers 0 and 2; other layers have none (statements on it match no row).
    const CString counterpart = layer == "0" ? "2" : layer == "2" ? "0" : "";
    const CString tail = " and Row=" + SqlQuoted(row) + " and Col=" + SqlQuoted(col) + ";";
    auto onLayer = [&](const CString& set, const CString& on) {
        m_keyboardDb.execDML("update Keyboard set " + set + " where Layer=" + SqlQuoted(on) + tail);
    };

    // Key size flags, on the layer and on its counterpart.
    const char* flags = nullptr;
    switch (multiplicity) {
    case 1: flags = "DLflag = '0', DAflag = '0'"; break;
    case 2: flags = "DLflag = '1', DAflag = '0'"; break;
    case 3: flags = "DLflag = '0', DAflag = '1'"; break;
    case 4: flags = "DLflag = '1', DAflag = '1'"; break;
    default: break;
    }
    if (flags) {
        onLayer(flags, layer);
        onLayer(flags, counterpart);
    }

    CString sql;
    sql.Format("select Valore1 from Tasti where Numero = %d;", n);
    const CString value1 = FirstField(m_structureDb, sql);
    if (value1 != "0") {
        CString text, code;
        ParseLabel1Value(value1, text, code);
        onLayer("Label1 = " + SqlQuoted(m_catalogue.ToPrinterString(text)), layer);
        onLayer("Font_Label1 = " + SqlQuoted(code), layer);
    }

    bool secondLabel = false;
    sql.Format("select Valore2 from tasti where Numero = %d;", n);
    const CString value2 = FirstField(m_structureDb, sql);
    if (value2 != "0") {
        CString text;
        ParseLabel2Value(value2, text);
        onLayer("Label2 = " + SqlQuoted(text), layer);
        secondLabel = true;
    }

    bool colour = false;
    sql.Format("select Valore4 from tasti where Numero = %d;", n);
    const CString value4 = FirstField(m_structureDb, sql);
    if (value4 != "0") {
        CString code;
        ColorCodeFromValue(value4, code);
        onLayer("Color = " + SqlQuoted(code), layer);
        colour = true;
    }

    onLayer("Key_Type = " + SqlQuoted(keyType), layer);

    // The key's seven face columns of this layer, copied to `targets`.
    auto copyFace = [&](std::initializer_list<const char*> targets) {
        CString set;
        {
            CppSQLite3Query q = m_keyboardDb.execQuery(
                "select Label1,Font_Label1,Label2,DLflag,DAflag,Color,Key_Type from Keyboard where Layer=" +
                SqlQuoted(layer) + tail);
            if (q.eof())
                return;
            set = "Label1=" + SqlQuoted(q.getStringField(0)) + ",Font_Label1=" + SqlQuoted(q.getStringField(1)) +
                  ",Label2=" + SqlQuoted(q.getStringField(2)) + ",DLflag=" + SqlQuoted(q.getStringField(3)) +
                  ",DAflag=" + SqlQuoted(q.getStringField(4)) + ",Color=" + SqlQuoted(q.getStringField(5)) +
                  ",Key_Type=" + SqlQuoted(q.getStringField(6));
        }
        for (const char* target : targets)
            onLayer(set, target);
    };

    const bool paired = commandId == "19" || commandId == "4" || commandId == "18";
    if ((secondLabel || colour || paired) && (layer == "0" || layer == "2"))
        copyFace({(LPCTSTR)counterpart});

    // The panel-selection keys look the same on every layer.
    if (row == "136")
        copyFace({"0", "2", "4", "5", "6", "7"});
}
