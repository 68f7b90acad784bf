/* Seed data of a fresh ZORV database for budget year @YEAR@ (the script that loads
   this file replaces @YEAR@ by the four-digit year). Tests and the demo rely on
   these values; change them only together with their users.

   Customer organisation
     organizations.id 1   inn 7701234567    INN20 770101001  ГБУ «Городская поликлиника № 1»
       facialacc_cls.ID 20301, 20302 (org_ref 1)
   Another budget organisation (its personal account is not the customer's)
     organizations.id 5   inn 7709876543    INN20 770901001  ГБОУ «Школа № 2»
       facialacc_cls.ID 20401 (org_ref 5)
   Suppliers
     organizations.id 2   inn 7712345678    INN20 771201001  ООО «Альфа-Снаб»
       org_accounts.id 11 acc 40702810400000000001 open
       org_accounts.id 12 acc 40702810400000000002 closed
     organizations.id 3   inn 771234567890  INN20 ''         ИП Петров Иван Сергеевич (no KPP)
       org_accounts.id 13 acc 40802810500000000003 open
     organizations.id 4   inn 7723456789    INN20 772301001  АО «Бета-Сервис»
       org_accounts.id 14 acc 40702810600000000004 open
   PROTOCOLREASON  1 "ст. 93 ч. 1 п. 4 №44-ФЗ от 05.04.2013г."
                   2 "ст. 93 ч. 1 п. 5 №44-ФЗ от 05.04.2013г."
                   3 "ст. 93 ч. 1 п. 29 №44-ФЗ от 05.04.2013г."
   BUDGETS_S       1 AYEAR @YEAR@ CURRENTBUDGET 1;  2 AYEAR @YEAR@ CURRENTBUDGET 0
   KVSR (CODE)     1 801, 2 802
   KCSR (CODE)     1 "0000000000", 2 "0110120590", 3 "0210100000"
   KVR  (CODE)     1 244, 2 243, 3 851
   KESR (CODE)     1 "221", 2 "225", 3 "226", 4 "310"
   FACT (CODE)     1 "123", 2 "11011"
   Generators      g_Shared 1000, g_agreementnumber 500, g_budgetpromisenumber 700
                   (the next values drawn are 1001, 501, 701)
   AGREEMENTS and PAYMENTSCHEDULE are empty. */

insert into organizations (id, inn, INN20, name) values (1, '7701234567', '770101001', 'ГБУ «Городская поликлиника № 1»');
insert into organizations (id, inn, INN20, name) values (2, '7712345678', '771201001', 'ООО «Альфа-Снаб»');
insert into organizations (id, inn, INN20, name) values (3, '771234567890', '', 'ИП Петров Иван Сергеевич');
insert into organizations (id, inn, INN20, name) values (4, '7723456789', '772301001', 'АО «Бета-Сервис»');
insert into organizations (id, inn, INN20, name) values (5, '7709876543', '770901001', 'ГБОУ «Школа № 2»');

insert into org_accounts (id, org_ref, acc, closed) values (11, 2, '40702810400000000001', 0);
insert into org_accounts (id, org_ref, acc, closed) values (12, 2, '40702810400000000002', 1);
insert into org_accounts (id, org_ref, acc, closed) values (13, 3, '40802810500000000003', 0);
insert into org_accounts (id, org_ref, acc, closed) values (14, 4, '40702810600000000004', 0);

insert into facialacc_cls (ID, org_ref, name) values (20301, 1, 'Лицевой счет бюджетного учреждения');
insert into facialacc_cls (ID, org_ref, name) values (20302, 1, 'Лицевой счет по приносящей доход деятельности');
insert into facialacc_cls (ID, org_ref, name) values (20401, 5, 'Лицевой счет бюджетного учреждения');

insert into PROTOCOLREASON (ID, NAME) values (1, 'ст. 93 ч. 1 п. 4 №44-ФЗ от 05.04.2013г.');
insert into PROTOCOLREASON (ID, NAME) values (2, 'ст. 93 ч. 1 п. 5 №44-ФЗ от 05.04.2013г.');
insert into PROTOCOLREASON (ID, NAME) values (3, 'ст. 93 ч. 1 п. 29 №44-ФЗ от 05.04.2013г.');

insert into BUDGETS_S (ID, AYEAR, CURRENTBUDGET, NAME) values (1, @YEAR@, 1, 'Бюджет города на @YEAR@ год');
insert into BUDGETS_S (ID, AYEAR, CURRENTBUDGET, NAME) values (2, @YEAR@, 0, 'Бюджет города на @YEAR@ год (проект)');

insert into KVSR (ID, CODE, NAME) values (1, 801, 'Департамент здравоохранения');
insert into KVSR (ID, CODE, NAME) values (2, 802, 'Департамент образования');

insert into KCSR (ID, CODE, NAME) values (1, '0000000000', 'Без целевой статьи');
insert into KCSR (ID, CODE, NAME) values (2, '0110120590', 'Обеспечение деятельности учреждений здравоохранения');
insert into KCSR (ID, CODE, NAME) values (3, '0210100000', 'Развитие общего образования');

insert into KVR (ID, CODE, NAME) values (1, 244, 'Прочая закупка товаров, работ и услуг');
insert into KVR (ID, CODE, NAME) values (2, 243, 'Закупка товаров, работ, услуг в целях капитального ремонта');
insert into KVR (ID, CODE, NAME) values (3, 851, 'Уплата налога на имущество');

insert into KESR (ID, CODE, NAME) values (1, '221', 'Услуги связи');
insert into KESR (ID, CODE, NAME) values (2, '225', 'Работы, услуги по содержанию имущества');
insert into KESR (ID, CODE, NAME) values (3, '226', 'Прочие работы, услуги');
insert into KESR (ID, CODE, NAME) values (4, '310', 'Увеличение стоимости основных средств');

insert into FACT (ID, CODE, NAME) values (1, '123', 'Мероприятие 1.2.3');
insert into FACT (ID, CODE, NAME) values (2, '11011', 'Мероприятие 1.10.11');

set generator g_Shared to 1000;
set generator g_agreementnumber to 500;
set generator g_budgetpromisenumber to 700;

commit;
