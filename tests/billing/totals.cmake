# Bill totals tests.
kavrano_test(billing_bill_totals SOURCES tst_bill_totals.cpp LIBS kavrano_billing kavrano_schema)
target_compile_definitions(billing_bill_totals PRIVATE KAVRANOCTL_BIN="$<TARGET_FILE:kavranoctl>")
add_dependencies(billing_bill_totals kavranoctl)
kavrano_test(billing_indt_frm SOURCES tst_indt_frm.cpp LIBS kavrano_billing_frm kavrano_schema)
