/* ZORV budget-year database: the part of the schema zorv2velmar reads and writes.
   SQL dialect 1, default character set WIN1251 (set when the database is created).
   Dialect 1 keeps NUMERIC with precision above 9 as DOUBLE PRECISION: identifiers
   are INTEGER, INNs NUMERIC(18,0), money NUMERIC(15,2), dates INTEGER YYYYMMDD. */

create generator g_Shared;
create generator g_agreementnumber;
create generator g_budgetpromisenumber;

create table organizations (
  id      integer not null,
  inn     varchar(12),
  INN20   varchar(9),
  name    varchar(255),
  constraint pk_organizations primary key (id)
);

create table org_accounts (
  id      integer not null,
  org_ref integer not null,
  acc     varchar(20),
  closed  smallint default 0 not null,
  constraint pk_org_accounts primary key (id)
);

/* The ID of a personal account is the account number itself. */
create table facialacc_cls (
  ID      integer not null,
  org_ref integer not null,
  name    varchar(255),
  constraint pk_facialacc_cls primary key (ID)
);

create table PROTOCOLREASON (
  ID      integer not null,
  NAME    varchar(255),
  constraint pk_protocolreason primary key (ID)
);

create table BUDGETS_S (
  ID            integer not null,
  AYEAR         integer not null,
  CURRENTBUDGET smallint default 0 not null,
  NAME          varchar(255),
  constraint pk_budgets_s primary key (ID)
);

/* Budget classifications. KVSR and KVR codes are numbers, the others text. */
create table KVSR (
  ID   integer not null,
  CODE integer not null,
  NAME varchar(255),
  constraint pk_kvsr primary key (ID)
);

create table KCSR (
  ID   integer not null,
  CODE varchar(10) not null,
  NAME varchar(255),
  constraint pk_kcsr primary key (ID)
);

create table KVR (
  ID   integer not null,
  CODE integer not null,
  NAME varchar(255),
  constraint pk_kvr primary key (ID)
);

create table KESR (
  ID   integer not null,
  CODE varchar(10) not null,
  NAME varchar(255),
  constraint pk_kesr primary key (ID)
);

create table FACT (
  ID   integer not null,
  CODE varchar(20) not null,
  NAME varchar(255),
  constraint pk_fact primary key (ID)
);

create table AGREEMENTS (
  ID                 integer not null,
  SUMMA              numeric(15,2),
  DOCNUMBER          varchar(50),
  AGREEMENTDATE      integer,
  AGREEMENTBEGINDATE integer,
  AGREEMENTENDDATE   integer,
  EXECUTER_REF       integer,
  CLIENT_REF         integer,
  EXECUTERACCREF     integer,
  CLIENT_INN         numeric(18,0),
  EXECUTER_INN       numeric(18,0),
  CLIENT_INN20       varchar(9),
  EXECUTER_INN20     varchar(9),
  CLIENT_NAME        varchar(255),
  EXECUTER_NAME      varchar(255),
  FACIALACC_CLS      integer,
  AGREEMENTTYPE      smallint,
  ACCEPTED           smallint,
  INNERNUMBER        integer,
  ADJUSTMENTNUMBER   integer,
  FACT               integer,
  REGION             integer,
  AGREEMENTSUMMA     numeric(15,2),
  AGREEMENTFINSUMMA  numeric(15,2),
  PROGINDEX          integer,
  ISINBUDGET         smallint,
  ISVISED            smallint,
  DOCSUSPENDED       smallint,
  DOCSTATEREF        integer,
  ISDELETED          smallint,
  PURPORTDOC         varchar(2000),
  PROTOCOLSALETYPE   integer,
  DOCBASETYPE        smallint,
  UNKNOWNAMOUNT      smallint,
  PROTOCOLREASON     integer,
  BUDGETREF          integer not null,
  DOCTYPE            smallint,
  REESTRRECORDNUMBER varchar(50),
  REGISTRYTYPECODE   varchar(2),
  RNDATE             integer,
  constraint pk_agreements primary key (ID)
);

create table PAYMENTSCHEDULE (
  ID                   integer not null,
  KFSR                 integer,
  KESR                 integer,
  KVSR                 integer,
  KCSR                 integer,
  KVR                  integer,
  MONTH01              numeric(15,2),
  MONTH02              numeric(15,2),
  MONTH03              numeric(15,2),
  MONTH04              numeric(15,2),
  MONTH05              numeric(15,2),
  MONTH06              numeric(15,2),
  MONTH07              numeric(15,2),
  MONTH08              numeric(15,2),
  MONTH09              numeric(15,2),
  MONTH10              numeric(15,2),
  MONTH11              numeric(15,2),
  MONTH12              numeric(15,2),
  SUMMA                numeric(15,2),
  REGION               integer,
  SUBKESR              integer,
  MEANSTYPE            integer,
  FINSOURCE            integer,
  FINTYPE              integer,
  FACT                 integer,
  FACIALACC_CLS        integer,
  DIRECTIONCLS         integer,
  SUBSIDYCLS           integer,
  INNERPROMISENUM      integer,
  ADJUSTMENTNUMBER     integer,
  LASTADJUSTMENT       smallint,
  ACCEPTED             smallint,
  LASTACCEPTED         smallint,
  PROMISETYPE          smallint,
  QUARTER1             numeric(15,2),
  QUARTER2             numeric(15,2),
  QUARTER3             numeric(15,2),
  QUARTER4             numeric(15,2),
  SUMMAYEAR2           numeric(15,2),
  SUMMAYEAR3           numeric(15,2),
  SUMMAYEAR4           numeric(15,2),
  SUMMAOTHERYEARS      numeric(15,2),
  BUHOPERATIONCLS      integer,
  ASSIGNMENTKIND       integer,
  MONTH01DELTA         numeric(15,2),
  MONTH02DELTA         numeric(15,2),
  MONTH03DELTA         numeric(15,2),
  MONTH04DELTA         numeric(15,2),
  MONTH05DELTA         numeric(15,2),
  MONTH06DELTA         numeric(15,2),
  MONTH07DELTA         numeric(15,2),
  MONTH08DELTA         numeric(15,2),
  MONTH09DELTA         numeric(15,2),
  MONTH10DELTA         numeric(15,2),
  MONTH11DELTA         numeric(15,2),
  MONTH12DELTA         numeric(15,2),
  QUARTER1DELTA        numeric(15,2),
  QUARTER2DELTA        numeric(15,2),
  QUARTER3DELTA        numeric(15,2),
  QUARTER4DELTA        numeric(15,2),
  SUMMADELTA           numeric(15,2),
  SUMMAYEAR2DELTA      numeric(15,2),
  SUMMAYEAR3DELTA      numeric(15,2),
  SUMMAYEAR4DELTA      numeric(15,2),
  SUMMAOTHERYEARSDELTA numeric(15,2),
  AGREEMENTREF         integer not null,
  PROGINDEX            integer,
  ISDELETED            smallint,
  BUDGETREF            integer not null,
  constraint pk_paymentschedule primary key (ID)
);

create index ix_organizations_inn on organizations (inn);
create index ix_org_accounts_org on org_accounts (org_ref);
create index ix_facialacc_cls_org on facialacc_cls (org_ref);
create index ix_agreements_client_inn on AGREEMENTS (CLIENT_INN);
create index ix_paymentschedule_agreement on PAYMENTSCHEDULE (AGREEMENTREF);

commit;
