/*
 * Declares the sample text lists that samplenames.cpp defines, and the small structs some of them
 * use. All are const globals holding plain pointers to string literals, so the structs never own
 * their text.
 */
#pragma once

#include <string>
#include <vector>

namespace velmora::samples {

// Real-looking texts for generated databases.

struct Place
{
    const char *city;
    // Empty, not null, for the places outside the USA and Canada.
    const char *state;
    const char *postalCode;
    const char *country;
};

struct MaterialSample
{
    const char *name;
    const char *unit;
    // A plain number, with no currency attached.
    double cost;
};

struct Classification
{
    const char *name;
    // Empty when the category has no subcategories.
    std::vector<const char *> children;
};

struct KindClassification
{
    const char *stem; // table stem: "Project", "MonAccount", "Users", ...
    std::vector<Classification> categories;
    // A flat list, separate from the category tree.
    std::vector<const char *> types;
};

extern const std::vector<const char *> firstNames;
extern const std::vector<const char *> lastNames;
extern const std::vector<const char *> titles;
extern const std::vector<const char *> jobTitles;
extern const std::vector<const char *> staffJobTitles;
extern const std::vector<const char *> departments;
extern const std::vector<const char *> streets;
extern const std::vector<Place> places;
extern const std::vector<const char *> companyWords;
extern const std::vector<const char *> companyTrades;
extern const std::vector<const char *> companySuffixes;
extern const std::vector<const char *> projectSubjects;
extern const std::vector<const char *> projectPlaces;
extern const std::vector<const char *> subprojectNames;
extern const std::vector<const char *> taskVerbs;
extern const std::vector<const char *> taskObjects;
extern const std::vector<MaterialSample> materials;
extern const std::vector<const char *> documentKinds;
extern const std::vector<const char *> documentSubjects;
extern const std::vector<const char *> eventSubjects;
extern const std::vector<const char *> eventLocations;
extern const std::vector<const char *> banks;
extern const std::vector<const char *> currencies;
extern const std::vector<const char *> resolutions;
extern const std::vector<KindClassification> classifications;

} // namespace velmora::samples
