// Which tables of a printer database the main window lists as categories, and under which
// label, apart from the window.
#pragma once

#include "stdafx.h"

#include <functional>
#include <vector>

// A table's row of _Visibility: its name and its Applicability and Taxation column values.
struct TableVisibility {
    CString table;
    CString applicability;
    CString taxation;
};

// The tables listed, in the order given (the database's table names in name order): not the
// lookup tables ("_..."), not the rounding and option tables, only tables that _Visibility
// names, from format version 4 on only tables whose Taxation has bit 2, and only tables
// whose Applicability bits (as text, lowest bit first) fit the current model.
std::vector<CString> ListedCategoryTables(const std::vector<CString>& tables,
                                          const std::vector<TableVisibility>& visibility, int dbVersion,
                                          const std::function<bool(const CString& bits)>& fitsModel);

// Whether a table with this row of _Visibility is shown: from format version 4 on only when
// its Taxation has bit 2, and only when its Applicability bits fit the current model.
bool IsVisibilityRowShown(const TableVisibility& row, int dbVersion,
                          const std::function<bool(const CString& bits)>& fitsModel);

// The string id of a table's category label, or 0 when the table is listed by its name.
UINT CategoryOfTable(const CString& table);

// The table listed under a category label, or an empty string when no category has that label.
CString TableOfCategory(const CString& label);
