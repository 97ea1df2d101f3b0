# Bill printing tests.
kavrano_test(billing_page_layouts SOURCES tst_page_layouts.cpp LIBS kavrano_billing Qt6::Network)
kavrano_test(billing_bill_printing SOURCES tst_bill_printing.cpp LIBS kavrano_billing kavrano_schema)
target_compile_definitions(billing_bill_printing PRIVATE KAVRANOCTL_BIN="$<TARGET_FILE:kavranoctl>")
add_dependencies(billing_bill_printing kavranoctl)
