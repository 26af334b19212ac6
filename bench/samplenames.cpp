/*
 * Fixed lists of sample texts that generated data draws from: people, addresses, companies,
 * projects and tasks, materials, documents, events, banks, currencies and classification trees.
 * Every value is a string literal with static storage, so the vectors hold only pointers and own
 * no text. Order and length matter, because SeededRandom::pick chooses by next() modulo the list's
 * size. Adding, removing or reordering entries therefore changes what every seed produces.
 */
#include "bench/samplenames.h"

namespace velmora::samples {

// jobGrid joins one of these with one last name as "First Last", so 54 × 48 distinct person names
// are possible.
const std::vector<const char *> firstNames = {
    "Anna",   "Ben",    "Clara",  "David", "Emma",    "Felix",  "Grace",  "Henry", "Isabel",
    "Jonas",  "Karen",  "Liam",   "Maria", "Noah",    "Olivia", "Paul",   "Quinn", "Rosa",
    "Samuel", "Tara",   "Ulrich", "Vera",  "William", "Xenia",  "Yusuf",  "Zoe",   "Adam",
    "Bianca", "Carlos", "Diana",  "Erik",  "Fiona",   "George", "Hannah", "Ivan",  "Julia",
    "Kevin",  "Laura",  "Martin", "Nina",  "Oscar",   "Petra",  "Robert", "Sofia", "Thomas",
    "Ursula", "Victor", "Wendy",  "Alice", "Brian",   "Chloe",  "Daniel", "Elena", "Frank",
};

// None of these names contains a quote or an apostrophe.
const std::vector<const char *> lastNames = {
    "Anderson", "Baker",    "Carter",   "Dalton",    "Evans",  "Fischer", "Garcia", "Hughes",
    "Ibsen",    "Jensen",   "Keller",   "Lambert",   "Moreau", "Nielsen", "Olsen",  "Parker",
    "Quintero", "Rossi",    "Schmidt",  "Thompson",  "Ueda",   "Varga",   "Walker", "Young",
    "Zimmer",   "Becker",   "Collins",  "Duarte",    "Engel",  "Foster",  "Gray",   "Hansen",
    "Iversen",  "Jovanov",  "Kowalski", "Lindqvist", "Meyer",  "Novak",   "Ortega", "Petrov",
    "Reyes",    "Sorensen", "Turner",   "Vogel",     "Weber",  "Brooks",  "Mills",  "Nash",
};

// Honorifics keep their trailing dots and are used as written.
const std::vector<const char *> titles = {"Mr.", "Ms.", "Dr.", "Mrs.", "Prof."};

const std::vector<const char *> jobTitles = {
    "Purchasing Manager",  "Sales Representative", "Managing Director", "Accountant",
    "Project Coordinator", "Site Engineer",        "Office Manager",    "Buyer",
    "Technical Director",  "Customer Service",     "Logistics Manager", "Architect",
};

const std::vector<const char *> staffJobTitles = {
    "Project Manager", "Electrician", "Carpenter",        "Plumber",   "Site Supervisor",
    "Engineer",        "Draughtsman", "Painter",          "Estimator", "Apprentice",
    "Foreman",         "Bookkeeper",  "Procurement Lead", "Surveyor",
};

const std::vector<const char *> departments = {
    "Management", "Sales", "Purchasing", "Production", "Engineering", "Accounting",
};

// Street names only; house numbers are not part of these texts.
const std::vector<const char *> streets = {
    "Harbour Road",  "Mill Lane",     "Station Street", "Oak Avenue",   "Kings Way",
    "Market Square", "Bridge Street", "Elm Grove",      "Church Road",  "Park Lane",
    "River Walk",    "Victoria Road", "High Street",    "Meadow Close", "Quarry Hill",
};

// Postal codes are strings, so leading zeros such as "02108" and inner spaces survive. State is an
// empty string, not null, where a place has none.
const std::vector<Place> places = {
    {"Portland", "OR", "97201", "USA"},
    {"Denver", "CO", "80202", "USA"},
    {"Austin", "TX", "78701", "USA"},
    {"Boston", "MA", "02108", "USA"},
    {"Toronto", "ON", "M5H 2N2", "Canada"},
    {"Vancouver", "BC", "V6B 1A1", "Canada"},
    {"Hamburg", "", "20095", "Germany"},
    {"Lyon", "", "69002", "France"},
    {"Rotterdam", "", "3011 AD", "Netherlands"},
    {"Manchester", "", "M1 1AE", "United Kingdom"},
    {"Dublin", "", "D02 X285", "Ireland"},
    {"Gothenburg", "", "411 03", "Sweden"},
};

// Kept apart from companyTrades and companySuffixes; any combining happens in the code that draws
// from them.
const std::vector<const char *> companyWords = {
    "Northwind", "Bluestone", "Redwood",   "Silverline", "Ironbridge", "Greenfield", "Lakeside",
    "Summit",    "Harbor",    "Westgate",  "Crestview",  "Oakridge",   "Riverbend",  "Granite",
    "Evergreen", "Highland",  "Brightway", "Cedar",      "Falcon",     "Meridian",
};

const std::vector<const char *> companyTrades = {
    "Supplies", "Construction", "Timber",   "Electrics", "Plumbing", "Logistics", "Steel",
    "Concrete", "Properties",   "Holdings", "Glass",     "Roofing",  "Paints",    "Tools",
};

// Entries may contain a space and an ampersand, as "& Co" does.
const std::vector<const char *> companySuffixes = {"Ltd", "Inc", "GmbH", "& Co", "LLC", "AB"};

const std::vector<const char *> projectSubjects = {
    "Office refurbishment", "Warehouse extension", "School renovation", "Bridge repair",
    "Apartment block",      "Clinic fit-out",      "Solar roof",        "Heating upgrade",
    "Retail store fit-out", "Factory hall",        "Parking deck",      "Library restoration",
};

const std::vector<const char *> projectPlaces = {
    "North Quay",   "Elm Park", "City Centre", "Riverside",   "West End",
    "Airport Road", "Old Town", "Hillview",    "Harbourside", "Station Square",
};

const std::vector<const char *> subprojectNames = {
    "Design",   "Permits",  "Foundations", "Structure",   "Roofing",  "Electrical",
    "Plumbing", "Interior", "Facade",      "Landscaping", "Handover", "Procurement",
};

// Nothing ties a verb to the objects in taskObjects that suit it; the two lists are independent.
const std::vector<const char *> taskVerbs = {
    "Install", "Order",   "Inspect", "Measure", "Design", "Paint",    "Deliver",  "Test",
    "Repair",  "Prepare", "Review",  "Replace", "Survey", "Assemble", "Insulate", "Clean",
};

const std::vector<const char *> taskObjects = {
    "wiring",        "windows",      "roof tiles",     "heating pipes", "drywall",
    "scaffolding",   "floor screed", "doors",          "site plan",     "ventilation",
    "lighting",      "fire alarms",  "sanitary units", "facade panels", "stairs",
    "kitchen units", "cable trays",  "foundations",    "drainage",      "access ramp",
};

// Each sample gives a name, a unit text and a cost, a plain number with no currency attached.
const std::vector<MaterialSample> materials = {
    {"Steel beam HEB 200", "m", 48.5},
    {"Copper pipe 15 mm", "m", 6.2},
    {"Cement 25 kg", "bag", 7.9},
    {"Plasterboard 12.5 mm", "sheet", 9.4},
    {"Electrical cable 3x2.5", "m", 1.35},
    {"Roof tile clay", "pcs", 1.1},
    {"Timber 45x95", "m", 3.6},
    {"Insulation wool 100 mm", "m2", 5.8},
    {"Interior paint white", "l", 4.2},
    {"Screws 4x40", "box", 8.5},
    {"LED panel 60x60", "pcs", 34.0},
    {"Window frame 120x140", "pcs", 289.0},
    {"Door leaf oak", "pcs", 215.0},
    {"Ceramic tile 30x60", "m2", 22.5},
    {"PVC drain pipe 110", "m", 4.9},
    {"Concrete C25", "m3", 118.0},
    {"Glass pane 4 mm", "m2", 31.0},
    {"Sealant silicone", "tube", 5.5},
};

// Kinds and documentSubjects are separate lists, so a drawn pair need not match, such as "Drawing"
// with "Payment reminder".
const std::vector<const char *> documentKinds = {"Offer",    "Order",  "Invoice", "Letter",
                                                 "Contract", "Report", "Minutes", "Drawing"};

const std::vector<const char *> documentSubjects = {
    "Quotation for materials", "Order confirmation",   "Change request",        "Delivery schedule",
    "Invoice for works done",  "Site meeting minutes", "Safety inspection",     "Revised drawings",
    "Payment reminder",        "Warranty claim",       "Subcontract agreement", "Progress report",
};

const std::vector<const char *> eventSubjects = {
    "Site meeting",     "Call with client", "Supplier visit", "Design review",
    "Safety walk",      "Budget review",    "Team briefing",  "Handover inspection",
    "Bank appointment", "Planning session", "Interview",      "Delivery check",
};

const std::vector<const char *> eventLocations = {
    "Office", "Site", "Meeting room 1", "Meeting room 2", "Client office", "Video call",
};

const std::vector<const char *> banks = {
    "First Harbour Bank", "Union Savings",   "Northern Trust Co",
    "City Commerce Bank", "Atlantic Credit",
};

// Lower-case three-letter codes, stored as written.
const std::vector<const char *> currencies = {"usd", "eur", "cad"};

const std::vector<const char *> resolutions = {
    "Please check and sign",
    "For your information",
    "Prepare an answer",
    "Forward to site",
};

// One entry per table stem. Each has top-level categories with at most one level of children,
// where an empty list means no subcategories, plus a flat list of types. "Users" is spelt plural
// as its stem.
const std::vector<KindClassification> classifications = {
    {"Project",
     {{"Construction", {"Residential", "Commercial"}},
      {"Maintenance", {"Scheduled", "Emergency"}},
      {"Consulting", {}},
      {"Internal", {}}},
     {"Fixed price", "Time and material", "Framework", "Warranty"}},
    {"Task",
     {{"Planning", {"Permits", "Drawings"}},
      {"Execution", {"Site work", "Workshop"}},
      {"Admin", {}}},
     {"Work", "Delivery", "Inspection", "Milestone"}},
    {"Person",
     {{"Staff", {"Office", "Field"}}, {"Clients", {}}, {"Suppliers", {}}, {"Authorities", {}}},
     {"Employee", "Contact", "Freelancer"}},
    {"Company",
     {{"Customers", {"Private", "Public sector"}},
      {"Suppliers", {"Materials", "Services"}},
      {"Banks", {}}},
     {"Client", "Supplier", "Subcontractor", "Bank"}},
    {"Material",
     {{"Building", {"Structure", "Finishing"}},
      {"Installation", {"Electrical", "Plumbing"}},
      {"Consumables", {}}},
     {"Stock item", "Special order"}},
    {"MonAccount",
     {{"Operating", {}}, {"Savings", {}}, {"Projects", {}}},
     {"Current", "Deposit", "Credit card"}},
    {"Document",
     {{"Incoming", {"Offers", "Invoices"}}, {"Outgoing", {"Orders", "Letters"}}, {"Internal", {}}},
     {"Offer", "Order", "Invoice", "Letter", "Contract", "Report"}},
    {"Users", {{"Office", {}}, {"Field", {}}}, {"Manager", "Staff"}},
};

} // namespace velmora::samples
