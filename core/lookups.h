#pragma once

#include <QString>

namespace velmora {

// Lookups by key: one query each; key 0, a missing row or a failed query give "" or 0, never
// an error (the caller shows a blank name rather than stopping).

// "FirstName LastName"; with the middle flag "FirstName MiddleName LastName" when the middle
// name is not empty.
QString GetPersonName(long key, bool withMiddleName = false);
QString GetPersonFirstName(long key);
// LastName, preceded by Title and a blank when `withTitle` is set and there is a title.
QString GetPersonSalutation(long key, bool withTitle);
double GetPersonHourlyRate(long key);
QString GetCompanyFullName(long key);
QString GetProjectFullName(long key);
double GetMaterialCost(long key);
// The exchange rate of the latest action of a money account; 1 when there is none or it is 0.
double GetLastCurrencyRate(long accountKey);

} // namespace velmora
