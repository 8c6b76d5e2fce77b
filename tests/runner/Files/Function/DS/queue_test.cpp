// ds_queue, ds_stack and ds_priority: order, compaction, copies and the compiled-code
// entry points of the stack.
#include "DSWorld.h"

namespace dstest {
namespace {

class QueueTest : public DSWorld {};

TEST_F(QueueTest, QueuesAreFirstInFirstOutAndCompactOnceHalfIsGone) {
  const int q = New("ds_queue_create");
  Call("ds_queue_enqueue", {Real(q), Real(1), Real(2), Real(3)});
  EXPECT_EQ(Text("ds_queue_dequeue", {Real(q)}), "real 1");
  EXPECT_EQ(Text("ds_queue_head", {Real(q)}), "real 2");
  EXPECT_EQ(Text("ds_queue_tail", {Real(q)}), "real 3");
  EXPECT_EQ(Number("ds_queue_size", {Real(q)}), 2);
  Call("ds_queue_enqueue", {Real(q)});  // nothing to enqueue: nothing happens
  EXPECT_EQ(Number("ds_queue_size", {Real(q)}), 2);

  const int big = New("ds_queue_create");
  for (int i = 1; i <= 40; ++i) Call("ds_queue_enqueue", {Real(big), Real(i)});
  const CDS_Queue* b = static_cast<const CDS_Queue*>(DsTable_Find(DS_KIND_QUEUE, big));
  for (int i = 1; i <= 20; ++i) Call("ds_queue_dequeue", {Real(big)});
  EXPECT_EQ(b->m_head, 20);
  EXPECT_EQ(Text("ds_queue_dequeue", {Real(big)}), "real 21");
  EXPECT_EQ(b->m_head, 0);
  EXPECT_EQ(b->m_tail, 19);
  EXPECT_EQ(b->m_capacity, 48);
  EXPECT_EQ(Describe(b->m_pSlots[19]), "real 0");
  EXPECT_EQ(Text("ds_queue_dequeue", {Real(big)}), "real 22");

  Call("ds_queue_clear", {Real(q)});
  EXPECT_EQ(Text("ds_queue_dequeue", {Real(q)}), "undefined");
  EXPECT_EQ(Text("ds_queue_head", {Real(q)}), "undefined");
  const int copy = New("ds_queue_create");
  Call("ds_queue_copy", {Real(copy), Real(big)});
  EXPECT_EQ(Number("ds_queue_size", {Real(copy)}), 18);
  EXPECT_EQ(Text("ds_queue_head", {Real(copy)}), "real 23");
}

TEST_F(QueueTest, StacksAreLastInFirstOut) {
  const int s = New("ds_stack_create");
  Call("ds_stack_push", {Real(s), Real(1), Real(2), Real(3)});
  EXPECT_EQ(Text("ds_stack_top", {Real(s)}), "real 3");
  EXPECT_EQ(Text("ds_stack_pop", {Real(s)}), "real 3");
  EXPECT_EQ(Text("ds_stack_pop", {Real(s)}), "real 2");
  EXPECT_EQ(Text("ds_stack_pop", {Real(s)}), "real 1");
  EXPECT_EQ(Text("ds_stack_pop", {Real(s)}), "undefined");
  EXPECT_EQ(Number("ds_stack_empty", {Real(s)}), 1);
  EXPECT_EQ(ErrorOf([&] { Call("ds_stack_push", {Real(s)}); }), "Data structure with index does not exist.");
  EXPECT_EQ(ErrorOf([&] { Call("ds_stack_destroy", {Real(s + 1)}); }), "Data structure with index does not exist.");

  const int k = KTS_ds_stack_create();
  RValue args[3] = {Real(k), Real(7), Real(8)};
  KTS_ds_stack_push(3, args);
  EXPECT_EQ(Describe(*KTS_ds_stack_pop(k)), "real 8");
  EXPECT_EQ(Describe(*KTS_ds_stack_pop(k)), "real 7");
  EXPECT_EQ(Describe(*KTS_ds_stack_pop(k)), "undefined");
  EXPECT_EQ(ErrorOf([&] { KTS_ds_stack_pop(99); }), "Data structure with index does not exist.");
  EXPECT_EQ(ErrorOf([&] { KTS_ds_stack_push(1, args); }), "Data structure with index does not exist.");
  Call("ds_stack_destroy", {Real(k)});
  EXPECT_EQ(Number("ds_exists", {Real(k), Real(3)}), 0);
}

TEST_F(QueueTest, PrioritiesPickTheFirstOfEqualsAndRemovalMovesTheLastPair) {
  const int q = New("ds_priority_create");
  Call("ds_priority_add", {Real(q), Str("A"), Real(1)});
  Call("ds_priority_add", {Real(q), Str("B"), Real(5)});
  Call("ds_priority_add", {Real(q), Str("C"), Real(5)});
  Call("ds_priority_add", {Real(q), Str("D"), Real(3)});
  EXPECT_EQ(Text("ds_priority_find_max", {Real(q)}), "string B");
  std::vector<std::string> order;
  for (int i = 0; i < 4; ++i) order.push_back(Text("ds_priority_delete_max", {Real(q)}));
  EXPECT_EQ(order, (std::vector<std::string>{"string B", "string C", "string D", "string A"}));
  EXPECT_EQ(Text("ds_priority_delete_min", {Real(q)}), "real 0");
  EXPECT_EQ(Text("ds_priority_find_min", {Real(q)}), "undefined");

  for (const char* v : {"A", "B", "C"}) Call("ds_priority_add", {Real(q), Str(v), Real(5)});
  EXPECT_EQ(Text("ds_priority_delete_max", {Real(q)}), "string A");
  EXPECT_EQ(Text("ds_priority_delete_max", {Real(q)}), "string C");

  Call("ds_priority_clear", {Real(q)});
  Call("ds_priority_add", {Real(q), Real(0.3), Real(2)});
  Call("ds_priority_add", {Real(q), Str("x"), Real(4)});
  Call("ds_priority_change_priority", {Real(q), Str("absent"), Real(9)});
  EXPECT_EQ(Text("ds_priority_find_max", {Real(q)}), "string x");
  Call("ds_priority_change_priority", {Real(q), Real(0.30000000000000004), Real(9)});
  EXPECT_EQ(Text("ds_priority_find_priority", {Real(q), Real(0.3)}), "real 9");
  EXPECT_EQ(Text("ds_priority_find_max", {Real(q)}), "real 0.29999999999999999");
  Call("ds_priority_delete_value", {Real(q), Real(0.3)});
  EXPECT_EQ(Number("ds_priority_size", {Real(q)}), 1);
  const int copy = New("ds_priority_create");
  Call("ds_priority_copy", {Real(copy), Real(q)});
  EXPECT_EQ(Text("ds_priority_find_min", {Real(copy)}), "string x");
}

}  // namespace
}  // namespace dstest
