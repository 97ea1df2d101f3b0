// A year of business and the report centre over it: the time of each report over a day, a
// month and the year, on SQLite and PostgreSQL.
int main() { return 0; }
