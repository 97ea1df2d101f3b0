# layouts tests: golden bills, one file per layout, in golden/.
kavrano_test(billing_bill_layouts SOURCES tst_bill_layouts.cpp LIBS kavrano_billing)
target_compile_definitions(billing_bill_layouts PRIVATE
  GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/golden")
